# Log calls per second of the application logger with its file output, beside spdlog's async file logger.
find_package(spdlog REQUIRED)
add_executable(logger_bench ${CMAKE_CURRENT_LIST_DIR}/logger_bench.cpp)
target_link_libraries(logger_bench PRIVATE orvanta_applogger spdlog::spdlog)
