# The agent's REST requests over real HTTPS against the test peer's agent back end (tests/peer/routes/
# agent_backend.js), through the program's HTTP client.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  add_executable(tarsel_rest_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/agent_rest_test.cpp)
  target_link_libraries(tarsel_rest_integration_tests PRIVATE
    tarsel_service orvanta_platform_net orvanta_test_main GTest::gmock)
  target_compile_definitions(tarsel_rest_integration_tests PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(tarsel_rest_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS agent_rest_integration)
endif()
