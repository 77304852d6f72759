# The demo's road: the support client against the Node peer's scripted technician, headless under Xvfb.
#
# OrvantaDemo is the client's own main with one addition, the demo's chat input (demo_chat_input.cpp: chat
# lines typed on standard input). It is built as build/demo/Orvanta so its logs and process name are the
# client's; the released `Orvanta` target never contains the demo input. demo_click_window is the window the
# technician's click must land on.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_app)
  find_package(X11 REQUIRED)
  add_executable(OrvantaDemo
    ${PROJECT_SOURCE_DIR}/client/app/main/orvanta_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_chat_input.cpp)
  target_link_libraries(OrvantaDemo PRIVATE orvanta_app)
  set_target_properties(OrvantaDemo PROPERTIES
    OUTPUT_NAME Orvanta
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/demo)

  add_executable(demo_click_window ${CMAKE_CURRENT_LIST_DIR}/demo_click_window.cpp)
  target_link_libraries(demo_click_window PRIVATE X11::X11)
  set_target_properties(demo_click_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/demo)

  add_executable(orvanta_demo_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/demo_road_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_demo_integration_tests PRIVATE
    orvanta_screens orvanta_platform_net X11::X11 orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_demo_integration_tests OrvantaDemo demo_click_window)
  target_compile_definitions(orvanta_demo_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>"
    ORVANTA_DEMO_CLICK_WINDOW="$<TARGET_FILE:demo_click_window>")
  # One ctest test for the road: it runs once in the suite's set-up and every test of the suite checks a part
  # of it (discovered tests would run the road once per test). The service restart is a run of its own.
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  add_test(NAME orvanta_demo_road
    COMMAND ${ORVANTA_DBUS_RUN_SESSION} -- $<TARGET_FILE:orvanta_demo_integration_tests>
      --gtest_filter=DemoRoadTest.*)
  add_test(NAME orvanta_demo_service_restart
    COMMAND ${ORVANTA_DBUS_RUN_SESSION} -- $<TARGET_FILE:orvanta_demo_integration_tests>
      --gtest_filter=ServiceRestartTest.*)
  set_tests_properties(orvanta_demo_road orvanta_demo_service_restart PROPERTIES
    TIMEOUT 300 LABELS x11_integration RESOURCE_LOCK orvanta_demo_client)
endif()
