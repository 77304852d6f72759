# The built support client against the Node peer's back end and session server, on a private Xvfb (or Xorg with
# the dummy driver, whose outputs really switch on) and a private session bus with a real keyring: what only the
# program's own composition puts in place. The tests share one lock with the other
# runs of the client program: a plain start ends every other regular copy of the same executable.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET Orvanta)
  find_package(X11 REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  # The test's own windows on the desktop: a text field to paste into, a plain colour, a blinking square.
  add_executable(client_assembly_window ${CMAKE_CURRENT_LIST_DIR}/client_assembly_window.cpp)
  target_link_libraries(client_assembly_window PRIVATE Qt6::Widgets)
  add_executable(orvanta_client_assembly_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/client_assembly_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_windows.cpp)
  target_link_libraries(orvanta_client_assembly_integration_tests PRIVATE
    orvanta_screens orvanta_platform_net orvanta_ipc orvanta_platform_ipc orvanta_base X11::X11
    PkgConfig::TURBOJPEG nlohmann_json::nlohmann_json
    orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_client_assembly_integration_tests Orvanta client_assembly_window)
  target_compile_definitions(orvanta_client_assembly_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_CLIENT_PROGRAM="$<TARGET_FILE:Orvanta>"
    ORVANTA_ASSEMBLY_WINDOW="$<TARGET_FILE:client_assembly_window>")
  find_program(ORVANTA_GNOME_KEYRING_FOR_ASSEMBLY gnome-keyring-daemon REQUIRED)
  target_compile_definitions(orvanta_client_assembly_integration_tests PRIVATE
    ORVANTA_GNOME_KEYRING="${ORVANTA_GNOME_KEYRING_FOR_ASSEMBLY}")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_client_assembly_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_client_assembly_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration RESOURCE_LOCK orvanta_client_process)
endif()
