# The memory benchmark: the simulated game run with no add-on, with a plain
# Dear ImGui plug-in showing the library's demo window, and with the shipped
# add-on, each from a plug-in folder of its own under plugins/memory with the
# hook host beside it.
set(VELLMARED_MEMORY_PLUGINS ${CMAKE_BINARY_DIR}/plugins/memory)

# Dear ImGui as a plain plug-in builds it: the core, the demo window and the
# two back ends, without the item hooks.
add_library(plain_imgui STATIC ${IMGUI_CORE_SOURCES} ${IMGUI_DIR}/imgui_demo.cpp ${IMGUI_BACKEND_SOURCES})
target_include_directories(plain_imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
target_link_libraries(plain_imgui PUBLIC d3d9 gdi32 dwmapi imm32)
set_target_properties(plain_imgui PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

add_library(PlainDemoWindow SHARED ${CMAKE_CURRENT_LIST_DIR}/reference_addon.cpp)
target_compile_definitions(PlainDemoWindow PRIVATE REFERENCE_CONTENT=1)
target_link_libraries(PlainDemoWindow PRIVATE plain_imgui)
target_link_options(PlainDemoWindow PRIVATE -Wl,--exclude-all-symbols -s)
set_target_properties(PlainDemoWindow PROPERTIES PREFIX "" SUFFIX ".asi"
  RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_MEMORY_PLUGINS}/demo-window)

add_executable(memory_bench ${CMAKE_CURRENT_LIST_DIR}/memory_bench.cpp)
target_link_libraries(memory_bench PRIVATE psapi)
set_target_properties(memory_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_BENCH_DIR})
# The folders take the plug-ins as every build leaves them.
add_custom_target(memory_bench_plugins ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELLMARED_MEMORY_PLUGINS}/none ${VELLMARED_MEMORY_PLUGINS}/vellmared
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quenlock> ${VELLMARED_MEMORY_PLUGINS}/none/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quenlock> ${VELLMARED_MEMORY_PLUGINS}/demo-window/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quenlock> ${VELLMARED_MEMORY_PLUGINS}/vellmared/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:vellmared> ${VELLMARED_MEMORY_PLUGINS}/vellmared/
  DEPENDS PlainDemoWindow quenlock vellmared
  VERBATIM)
add_dependencies(memory_bench memory_bench_plugins simgame_exe)
