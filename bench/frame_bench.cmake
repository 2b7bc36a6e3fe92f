# The frame benchmark: the add-on and four reference plug-ins of plain Dear
# ImGui (an empty frame, the library's demo window, 150 DragFloat widgets, the
# demo window in the add-on's TrueType menu face), all
# built from one ImGui build with the demo window and the item hooks through
# which the benchmark finds the buttons it clicks (off while it measures), each
# with the probe of frame_probe.h. They go into plugins/bench with the hook
# host; frame_bench loads them together into the simulated game.
set(VELLMARED_BENCH_PLUGINS ${CMAKE_BINARY_DIR}/plugins/bench)

add_library(bench_imgui STATIC ${IMGUI_CORE_SOURCES} ${IMGUI_DIR}/imgui_demo.cpp ${IMGUI_BACKEND_SOURCES})
target_include_directories(bench_imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
target_compile_definitions(bench_imgui PUBLIC IMGUI_ENABLE_TEST_ENGINE)
target_link_libraries(bench_imgui PUBLIC d3d9 gdi32 dwmapi imm32)
set_target_properties(bench_imgui PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

# The add-on's own sources, whatever they are, with that ImGui.
vellmared_addon_library(vellmared_addon_bench bench_imgui)

vellmared_asi(vellmared_bench ${VELLMARED_BENCH_PLUGINS} vellmared_addon_bench
  ${CMAKE_CURRENT_LIST_DIR}/frame_probe.cpp ${CMAKE_CURRENT_LIST_DIR}/addon_bench.cpp)
add_custom_command(TARGET vellmared_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quenlock> ${VELLMARED_BENCH_PLUGINS}/)
add_dependencies(vellmared_bench quenlock)

function(reference_plugin target content)
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/reference_addon.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_probe.cpp)
  target_compile_definitions(${target} PRIVATE REFERENCE_CONTENT=${content})
  target_link_libraries(${target} PRIVATE bench_imgui)
  target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".asi" RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_BENCH_PLUGINS})
endfunction()
reference_plugin(ReferenceEmptyFrame 0)
reference_plugin(ReferenceDemoWindow 1)
reference_plugin(ReferenceDragFloats 2)
reference_plugin(ReferenceDemoWindowTrueType 3)
target_link_libraries(ReferenceDemoWindowTrueType PRIVATE vellmared_fonts)

add_executable(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE simgame)
set_target_properties(frame_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_BENCH_DIR})
vellmared_game_image(frame_bench)
add_dependencies(frame_bench vellmared_bench
  ReferenceEmptyFrame ReferenceDemoWindow ReferenceDragFloats ReferenceDemoWindowTrueType)
