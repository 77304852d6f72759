# The agent's status item over the status-notifier protocol: a stand-in watcher on the session bus of
# dbus-run-session, the real OrvantaTarsel under Xvfb, its menu read over the bus.
if(NOT ORVANTA_TSAN AND TARGET OrvantaTarsel)
  add_executable(tarsel_tray_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/agent_tray_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_windows.cpp)
  find_package(X11 REQUIRED)
  target_link_libraries(tarsel_tray_integration_tests PRIVATE
    tarsel_ui tarsel_service orvanta_platform_ipc orvanta_logging orvanta_test_main GTest::gmock X11::X11)
  add_dependencies(tarsel_tray_integration_tests OrvantaTarsel)
  target_compile_definitions(tarsel_tray_integration_tests PRIVATE
    ORVANTA_TARSEL_PROGRAM="$<TARGET_FILE:OrvantaTarsel>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(tarsel_tray_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(tarsel_tray_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS agent_tray_integration)
endif()
