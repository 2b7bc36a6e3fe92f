# The hitch benchmark: the benchmark's build of the add-on alone with the hook
# host in plugins/hitch, so that a device reset finds nothing else holding
# resources on the device.
set(VELLMARED_HITCH_PLUGINS ${CMAKE_BINARY_DIR}/plugins/hitch)
add_executable(hitch_bench ${CMAKE_CURRENT_LIST_DIR}/hitch_bench.cpp)
target_link_libraries(hitch_bench PRIVATE simgame)
set_target_properties(hitch_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_BENCH_DIR})
vellmared_game_image(hitch_bench)
add_custom_target(hitch_bench_plugins ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELLMARED_HITCH_PLUGINS}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quenlock> ${VELLMARED_HITCH_PLUGINS}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:vellmared_bench> ${VELLMARED_HITCH_PLUGINS}/
  DEPENDS vellmared_bench quenlock
  VERBATIM)
add_dependencies(hitch_bench hitch_bench_plugins)
