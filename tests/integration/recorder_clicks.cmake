# The recorder's click monitor on a private Xvfb with a second master device: which window a click went to
# (this program's or another's), injected or the user's own, in the recorder's coordinates.
if(NOT ORVANTA_TSAN)
  find_package(X11 REQUIRED)
  add_executable(orvanta_recorder_clicks_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/recorder_clicks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_recorder_clicks_integration_tests PRIVATE
    orvanta_collaboration orvanta_platform_input orvanta_platform_x11 orvanta_logging X11::X11 X11::Xtst X11::Xi
    orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_recorder_clicks_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
