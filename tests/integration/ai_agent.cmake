# The AI agent loop and the metrics loop with their channels against the session server of the Node peer (the
# agent on the real executor).
if(NOT ORVANTA_TSAN AND TARGET orvanta_platform_socketio)
  add_executable(orvanta_ai_agent_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/ai_agent_session_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/metrics_session_test.cpp)
  target_link_libraries(orvanta_ai_agent_integration_tests PRIVATE
    orvanta_commandagent orvanta_metrics orvanta_transport orvanta_channels orvanta_registry orvanta_platform_socketio
    orvanta_platform_net orvanta_logging orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_ai_agent_integration_tests PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_ai_agent_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ai_agent_integration)
endif()
