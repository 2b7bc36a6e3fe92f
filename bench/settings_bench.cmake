# The time of one settings save and one load with 10, 100 and 1,000 presets of
# each kind, under Wine (scripts/bench runs it).
add_executable(settings_bench ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp)
target_link_libraries(settings_bench PRIVATE vellmared_settings imgui_core)
set_target_properties(settings_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_RUNTIME_DIR}/bench)
