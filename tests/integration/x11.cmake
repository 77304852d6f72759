# Screens, thumbnails, lock state and the network path monitor against a private Xvfb (started by the tests),
# a private session bus (every test process runs under dbus-run-session) and a network namespace made by the test.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ORVANTA_IT_DBUS1 REQUIRED IMPORTED_TARGET dbus-1)
  file(GLOB x11_integration_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11_*.cpp)
  add_executable(orvanta_x11_integration_tests ${x11_integration_sources})
  target_link_libraries(orvanta_x11_integration_tests PRIVATE
    orvanta_screens orvanta_system orvanta_control orvanta_platform_x11 orvanta_platform_netpath orvanta_logging
    X11::X11 PkgConfig::ORVANTA_IT_DBUS1 orvanta_test_main GTest::gmock)
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  # Discovery and every test run on a fresh session bus of their own.
  set_target_properties(orvanta_x11_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_x11_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
