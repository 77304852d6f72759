# The presence facts against real parts: a stand-in logind on a second dbus-daemon named by
# DBUS_SYSTEM_BUS_ADDRESS, a stand-in screen saver on the session bus of dbus-run-session, a private Xvfb for the
# idle time (XTest input resets it) and a dummy-driver Xorg whose output is turned off for the displays.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  add_executable(orvanta_presence_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/presence_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_presence_integration_tests PRIVATE
    orvanta_platform_presence orvanta_platform_ipc X11::X11 X11::Xtst orvanta_test_main GTest::gmock)
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_presence_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_presence_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS presence_integration)
endif()
