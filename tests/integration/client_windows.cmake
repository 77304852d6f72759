# The running client's windows, dialogs and texts as a person sees them: the built program under a private
# Xvfb without a window manager (and under xfwm4 with its compositor, and openbox beside picom), against the
# local service of tests/peer, on a session bus of dbus-run-session.
# What the windows show is read back with text recognition; the pictures stay in <build>/screenshots.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET Orvanta)
  find_package(X11 REQUIRED)
  add_executable(orvanta_client_windows_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/client_windows_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktop_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_client_windows_integration_tests PRIVATE
    orvanta_ipc orvanta_platform_ipc orvanta_platform_net orvanta_platform_input orvanta_platform_ocr
    orvanta_platform_x11 orvanta_screens orvanta_logging X11::X11 X11::Xext X11::Xtst X11::Xi orvanta_test_main GTest::gmock)
  # What a screen reader hears of the client: a listener on the accessibility bus.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ORVANTA_TEST_ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0 glib-2.0)
  add_executable(orvanta_atspi_event_listener ${CMAKE_CURRENT_LIST_DIR}/atspi_event_listener.cpp)
  target_link_libraries(orvanta_atspi_event_listener PRIVATE PkgConfig::ORVANTA_TEST_ATSPI)
  add_dependencies(orvanta_client_windows_integration_tests Orvanta orvanta_atspi_event_listener)
  target_compile_definitions(orvanta_client_windows_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_CLIENT_PROGRAM="$<TARGET_FILE:Orvanta>"
    ORVANTA_ATSPI_EVENT_LISTENER="$<TARGET_FILE:orvanta_atspi_event_listener>"
    ORVANTA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_client_windows_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  # One client process at a time: a plain start ends every other copy of the same executable.
  gtest_discover_tests(orvanta_client_windows_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # COST: long tests, started early. One recognition thread: the text recognizer's worker threads wait for
    # each other by spinning, and on a loaded machine a single picture then takes minutes instead of a second.
    PROPERTIES TIMEOUT 300 LABELS x11_integration RESOURCE_LOCK orvanta_client_process
      ENVIRONMENT "OMP_THREAD_LIMIT=1" COST 40)
endif()
