# Announcements and desktop notices on a real session bus (dbus-run-session), with a stand-in notification
# server on that bus.
if(NOT ORVANTA_TSAN)
  add_executable(orvanta_accessibility_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/accessibility_notifications_test.cpp)
  target_link_libraries(orvanta_accessibility_integration_tests PRIVATE
    orvanta_ui_dialogs orvanta_platform_ipc orvanta_logging orvanta_test_main GTest::gmock)
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_accessibility_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_accessibility_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ipc_integration)
endif()
