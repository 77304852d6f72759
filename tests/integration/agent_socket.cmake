# The agent's socket (connection, protocol, agent loop) against the "/client" namespace of the Node peer.
if(NOT ORVANTA_TSAN AND TARGET orvanta_platform_socketio)
  add_executable(tarsel_socket_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/agent_socket_test.cpp)
  target_link_libraries(tarsel_socket_integration_tests PRIVATE
    tarsel_service orvanta_platform_socketio orvanta_platform_net orvanta_logging orvanta_test_main GTest::gmock)
  target_compile_definitions(tarsel_socket_integration_tests PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(tarsel_socket_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS agent_socket_integration)
endif()
if(TARGET tarsel_socket_integration_tests)
  add_dependencies(tarsel_socket_integration_tests orvanta_fake_support_client)
  target_compile_definitions(tarsel_socket_integration_tests PRIVATE
    ORVANTA_FAKE_SUPPORT_CLIENT="$<TARGET_FILE:orvanta_fake_support_client>")
endif()
