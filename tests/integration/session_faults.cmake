# Sessions under faults through the real program: the demo build of the client (demo.cmake) with the Node
# peer's technician under a private Xvfb. The bus of dbus-run-session starts the activity recorder on first use
# (the activation of recorder.cmake), so that a recorded session can lose its recorder. session_faults_agent
# launches the client as the agent does, for the test that kills the agent; changing_window keeps tiles coming.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_app)
  find_package(X11 REQUIRED)
  add_executable(changing_window ${CMAKE_CURRENT_LIST_DIR}/changing_window.cpp)
  target_link_libraries(changing_window PRIVATE X11::X11)

  add_executable(session_faults_agent ${CMAKE_CURRENT_LIST_DIR}/session_faults_agent.cpp)
  target_link_libraries(session_faults_agent PRIVATE tarsel_service orvanta_ipc orvanta_platform_ipc)

  add_executable(orvanta_session_faults_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/session_faults_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_session_faults_integration_tests PRIVATE
    orvanta_screens orvanta_platform_net orvanta_platform_ipc kestrix_protocol X11::X11 orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_session_faults_integration_tests
    OrvantaDemo Kestrix changing_window session_faults_agent)
  target_compile_definitions(orvanta_session_faults_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>"
    ORVANTA_CHANGING_WINDOW="$<TARGET_FILE:changing_window>"
    ORVANTA_AGENT_STAND_IN="$<TARGET_FILE:session_faults_agent>"
    KESTRIX_BINARY="$<TARGET_FILE:Kestrix>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(orvanta_session_faults_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR
      "${ORVANTA_DBUS_RUN_SESSION};--config-file=${CMAKE_CURRENT_BINARY_DIR}/recorder_bus.conf;--")
  gtest_discover_tests(orvanta_session_faults_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 400 LABELS x11_integration RESOURCE_LOCK orvanta_demo_client)
endif()
