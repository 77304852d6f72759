# How long reading a whiteboard path takes (done on the main thread for every shape update), beside a plain
# scan of the same numbers.
add_executable(path_data_bench ${CMAKE_CURRENT_LIST_DIR}/path_data_bench.cpp)
target_link_libraries(path_data_bench PRIVATE orvanta_collaboration)
