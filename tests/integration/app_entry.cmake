# The built support client as real processes: command-line actions, the headless and windowed shapes under a
# private Xvfb, the single-instance step and the orderly end on SIGTERM. Each test runs on a session bus of its
# own; the tests share one lock because a plain start ends every other copy of the same executable.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET Orvanta)
  find_package(X11 REQUIRED)
  add_executable(orvanta_app_entry_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/app_entry_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_windows.cpp)
  target_link_libraries(orvanta_app_entry_integration_tests PRIVATE
    orvanta_screens X11::X11 orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_app_entry_integration_tests Orvanta)
  target_compile_definitions(orvanta_app_entry_integration_tests PRIVATE
    ORVANTA_CLIENT_PROGRAM="$<TARGET_FILE:Orvanta>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_app_entry_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_app_entry_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration RESOURCE_LOCK orvanta_client_process)
endif()
