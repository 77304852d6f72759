# Deep links handed from a second process to the running one over a real session bus (dbus-run-session): the
# test process serves, deeplink_forward_probe.cpp plays the second copy.
if(NOT ORVANTA_TSAN)
  add_executable(orvanta_deeplink_forward_probe ${CMAKE_CURRENT_SOURCE_DIR}/deeplink_forward_probe.cpp)
  target_link_libraries(orvanta_deeplink_forward_probe PRIVATE orvanta_control_deeplink orvanta_logging)
  add_executable(orvanta_deeplink_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/deeplink_forwarding_test.cpp)
  target_link_libraries(orvanta_deeplink_integration_tests PRIVATE
    orvanta_control_deeplink orvanta_logging orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_deeplink_integration_tests orvanta_deeplink_forward_probe)
  target_compile_definitions(orvanta_deeplink_integration_tests PRIVATE
    ORVANTA_DEEPLINK_PROBE="$<TARGET_FILE:orvanta_deeplink_forward_probe>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_deeplink_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_deeplink_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS deeplink_integration)
endif()
