# Screens, thumbnails, lock state and the network path monitor against a private Xvfb (started by the tests),
# a private session bus (every test process runs under dbus-run-session) and a network namespace made by the test.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  file(GLOB x11_integration_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11_*.cpp)
  add_executable(orvanta_x11_integration_tests ${x11_integration_sources})
  target_link_libraries(orvanta_x11_integration_tests PRIVATE
    orvanta_screens orvanta_system orvanta_control orvanta_platform_x11 orvanta_platform_netpath orvanta_logging
    orvanta_platform_ipc orvanta_platform_media X11::X11 orvanta_test_main GTest::gmock)
  # The desktop's screensaver, played by a process of its own.
  add_executable(orvanta_screensaver_stub ${CMAKE_CURRENT_SOURCE_DIR}/screensaver_stub.cpp)
  target_link_libraries(orvanta_screensaver_stub PRIVATE orvanta_platform_ipc)
  add_dependencies(orvanta_x11_integration_tests orvanta_screensaver_stub)
  target_compile_definitions(orvanta_x11_integration_tests PRIVATE
    ORVANTA_SCREENSAVER_STUB="$<TARGET_FILE:orvanta_screensaver_stub>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  # Discovery and every test run on a fresh session bus of their own.
  set_target_properties(orvanta_x11_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_x11_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
