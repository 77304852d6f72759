# CPU per output poll and peak resident memory while a command prints 1, 10 and 100 MB: the incremental,
# bounded reader beside re-reading the whole file at every poll.
add_executable(command_output_bench ${CMAKE_CURRENT_LIST_DIR}/command_output_bench.cpp)
target_link_libraries(command_output_bench PRIVATE orvanta_commandagent)
