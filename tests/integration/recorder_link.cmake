# The client's recorder link against the real recorder: the bus of dbus-run-session starts Kestrix on first
# use (the activation set up in recorder.cmake); chunks travel to a faked session socket.
if(NOT ORVANTA_TSAN)
  add_executable(orvanta_recorder_link_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/recorder_link_test.cpp)
  target_link_libraries(orvanta_recorder_link_integration_tests PRIVATE
    orvanta_collaboration orvanta_registry orvanta_platform_ipc orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_recorder_link_integration_tests Kestrix)
  target_compile_definitions(orvanta_recorder_link_integration_tests PRIVATE KESTRIX_BINARY="$<TARGET_FILE:Kestrix>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_recorder_link_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR
      "${ORVANTA_DBUS_RUN_SESSION};--config-file=${CMAKE_CURRENT_BINARY_DIR}/recorder_bus.conf;--")
  gtest_discover_tests(orvanta_recorder_link_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS recorder_integration)
endif()
