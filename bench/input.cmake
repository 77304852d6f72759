# Injection latency (XTest event plus XSync until a window has it) and the input monitor's cost per motion
# event, beside an empty X round trip.
find_package(X11 REQUIRED)
add_executable(input_bench
  ${CMAKE_CURRENT_LIST_DIR}/input_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/integration/x11_test_support.cpp)
target_link_libraries(input_bench PRIVATE orvanta_platform_input X11::X11)
