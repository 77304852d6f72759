# Events per second and dispatch latency through one controller loop, beside a bare mutex + condition-variable
# queue as the floor.
add_executable(loop_bench ${CMAKE_CURRENT_LIST_DIR}/loop_bench.cpp)
target_link_libraries(loop_bench PRIVATE orvanta_controllers)
