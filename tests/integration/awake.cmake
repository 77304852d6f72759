# Keeping awake against real buses: a stand-in logind on a second dbus-daemon named by DBUS_SYSTEM_BUS_ADDRESS
# (PrepareForSleep, Inhibit) and a stand-in screen saver on the session bus of dbus-run-session.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  add_executable(tarsel_awake_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/awake_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(tarsel_awake_integration_tests PRIVATE
    tarsel_service orvanta_platform_awake orvanta_platform_ipc X11::X11 X11::Xtst orvanta_test_main GTest::gmock)
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(tarsel_awake_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(tarsel_awake_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS awake_integration)
endif()
