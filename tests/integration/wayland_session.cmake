# The client on a Wayland session: weston's headless compositor with its XWayland as the desktop, the
# session's environment, the demo build of the client (chat lines typed on its standard input) against the
# local service of tests/peer. The demo build is declared in demo.cmake.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_app)
  find_package(X11 REQUIRED)
  add_executable(orvanta_wayland_session_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/wayland_session_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_wayland_session_integration_tests PRIVATE
    orvanta_screens orvanta_platform_net orvanta_platform_ocr orvanta_platform_x11 X11::X11 orvanta_test_main
    GTest::gmock)
  add_dependencies(orvanta_wayland_session_integration_tests OrvantaDemo)
  target_compile_definitions(orvanta_wayland_session_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>"
    ORVANTA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  add_test(NAME orvanta_wayland_session
    COMMAND ${ORVANTA_DBUS_RUN_SESSION} -- $<TARGET_FILE:orvanta_wayland_session_integration_tests>)
  # One recognition thread: see client_windows.cmake.
  set_tests_properties(orvanta_wayland_session PROPERTIES
    TIMEOUT 300 LABELS x11_integration RESOURCE_LOCK orvanta_demo_client ENVIRONMENT "OMP_THREAD_LIMIT=1")
endif()
