# A session request end to end on a real session bus (dbus-run-session): the peer's "/client" asks, the agent
# launches a recording stand-in client, and the support client's side (ipc_test_client.cpp) answers on the bus.
if(NOT ORVANTA_TSAN AND TARGET orvanta_platform_socketio)
  add_executable(tarsel_session_bus_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/agent_session_bus_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(tarsel_session_bus_integration_tests PRIVATE
    tarsel_service orvanta_ipc orvanta_platform_socketio orvanta_platform_net orvanta_logging
    orvanta_test_main GTest::gmock)
  add_dependencies(tarsel_session_bus_integration_tests orvanta_ipc_test_client orvanta_fake_support_client)
  target_compile_definitions(tarsel_session_bus_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_IPC_TEST_CLIENT="$<TARGET_FILE:orvanta_ipc_test_client>"
    ORVANTA_FAKE_SUPPORT_CLIENT="$<TARGET_FILE:orvanta_fake_support_client>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(tarsel_session_bus_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(tarsel_session_bus_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS agent_session_bus_integration)
endif()
