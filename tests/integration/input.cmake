# Input injection, monitoring and grabs against a private Xvfb with two monitors and a second master device.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  add_executable(input_grab_helper ${CMAKE_CURRENT_LIST_DIR}/input_grab_helper.cpp)
  target_link_libraries(input_grab_helper PRIVATE orvanta_platform_input)

  add_executable(orvanta_input_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/input_platform_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_input_integration_tests PRIVATE
    orvanta_media_input orvanta_platform_input orvanta_platform_x11 orvanta_logging X11::X11 X11::Xtst X11::Xi orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_input_integration_tests PRIVATE
    ORVANTA_INPUT_GRAB_HELPER="$<TARGET_FILE:input_grab_helper>")
  add_dependencies(orvanta_input_integration_tests input_grab_helper)
  gtest_discover_tests(orvanta_input_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
