# A "derezudaz:" link opened through the installed desktop entry reaches the running client's delegate: the
# entry is installed into a private prefix and its Exec line run with the built client, on a private Xvfb and
# session bus.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET Orvanta)
  add_executable(orvanta_shell_link_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/shell_link_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_shell_link_integration_tests PRIVATE
    orvanta_screens orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_shell_link_integration_tests Orvanta)
  target_compile_definitions(orvanta_shell_link_integration_tests PRIVATE
    ORVANTA_CLIENT_PROGRAM="$<TARGET_FILE:Orvanta>"
    ORVANTA_CMAKE="${CMAKE_COMMAND}"
    ORVANTA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_shell_link_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(orvanta_shell_link_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration RESOURCE_LOCK orvanta_client_process)
endif()
