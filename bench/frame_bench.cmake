# Time per frame inside the add-on's callbacks, measured by the stand-in hook
# host around each callback, with the shipped VellmarEd.asi.
add_executable(frame_bench frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE simgame)
set_target_properties(frame_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLMARED_BENCH_DIR})
vellmared_game_image(frame_bench)
add_dependencies(frame_bench vellmared quenlock)
