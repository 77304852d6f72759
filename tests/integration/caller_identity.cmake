# Who may call the recorder, on a real session bus (dbus-run-session): the recorder's bus service runs in the
# test, and a probe process tries to pass as the genuine client by exec'ing it.
if(NOT ORVANTA_TSAN)
  add_executable(bus_exec_probe ${CMAKE_CURRENT_SOURCE_DIR}/bus_exec_probe.cpp)
  target_link_libraries(bus_exec_probe PRIVATE orvanta_platform_ipc)
  add_executable(caller_identity_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/caller_identity_test.cpp)
  target_link_libraries(caller_identity_integration_tests PRIVATE kestrix_app orvanta_test_main GTest::gmock)
  add_dependencies(caller_identity_integration_tests bus_exec_probe)
  target_compile_definitions(caller_identity_integration_tests PRIVATE BUS_EXEC_PROBE="$<TARGET_FILE:bus_exec_probe>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(caller_identity_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(caller_identity_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS recorder_integration)
endif()
