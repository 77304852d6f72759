# The back-end log upload against the HTTPS back end of the Node peer (through the real request core).
if(NOT ORVANTA_TSAN AND TARGET orvanta_backend_http)
  add_executable(orvanta_backend_logging_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/backend_logging_test.cpp)
  target_link_libraries(orvanta_backend_logging_integration_tests PRIVATE
    orvanta_backend_logging orvanta_backend_http orvanta_backend orvanta_config orvanta_platform_net
    orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_backend_logging_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_backend_logging_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS backend_logging_integration)
endif()
