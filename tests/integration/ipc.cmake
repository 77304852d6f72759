# The messages between the client and the agent on a real session bus: the test process plays the agent and
# starts the client side (ipc_test_client.cpp); every test runs on a fresh bus of dbus-run-session.
if(NOT ORVANTA_TSAN)
  add_executable(orvanta_ipc_test_client ${CMAKE_CURRENT_SOURCE_DIR}/ipc_test_client.cpp)
  target_link_libraries(orvanta_ipc_test_client PRIVATE orvanta_ipc orvanta_logging)
  add_executable(orvanta_ipc_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/ipc_agent_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_ipc_integration_tests PRIVATE
    orvanta_ipc orvanta_logging orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_ipc_integration_tests orvanta_ipc_test_client)
  target_compile_definitions(orvanta_ipc_integration_tests PRIVATE
    ORVANTA_IPC_TEST_CLIENT="$<TARGET_FILE:orvanta_ipc_test_client>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_ipc_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_ipc_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ipc_integration)
endif()
