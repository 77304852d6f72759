# Full-screen XShm captures per second at 1920x1080, beside memcpy of the same buffer.
add_executable(capture_bench ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(capture_bench PRIVATE orvanta_platform_x11)
