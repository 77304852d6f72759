# The display wake and hold against a stand-in screen-saver service on the session bus of dbus-run-session,
# on their own and under the session loop, and the X server's screen saver on a private Xvfb.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  add_executable(orvanta_display_wake_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/display_wake_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_display_wake_integration_tests PRIVATE
    orvanta_platform_awake orvanta_platform_ipc orvanta_control_session orvanta_registry orvanta_storage
    orvanta_transport orvanta_screens X11::X11 X11::Xss orvanta_test_main GTest::gmock)
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_display_wake_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_display_wake_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS display_wake_integration)
endif()
