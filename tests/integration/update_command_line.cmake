# The automatic-update command line, run as real processes of a small program that enters like the client.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  add_executable(orvanta_autoupgrade_probe ${CMAKE_CURRENT_SOURCE_DIR}/autoupgrade_probe_main.cpp)
  target_link_libraries(orvanta_autoupgrade_probe PRIVATE orvanta_update)
  add_executable(orvanta_update_command_line_tests ${CMAKE_CURRENT_SOURCE_DIR}/update_command_line_test.cpp)
  target_link_libraries(orvanta_update_command_line_tests PRIVATE orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_update_command_line_tests orvanta_autoupgrade_probe)
  target_compile_definitions(orvanta_update_command_line_tests PRIVATE
    ORVANTA_AUTOUPGRADE_PROBE="$<TARGET_FILE:orvanta_autoupgrade_probe>")
  gtest_discover_tests(orvanta_update_command_line_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS update_integration)
endif()
