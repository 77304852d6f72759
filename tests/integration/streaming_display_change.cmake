# The streaming loop fed by the display-change events: a mode change on Xorg with the dummy video driver (which,
# unlike Xvfb, changes modes and sends RandR notifications), and a new primary display from a fake source.
if(NOT ORVANTA_TSAN AND TARGET orvanta_media_streaming)
  add_executable(orvanta_streaming_display_change_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/streaming_display_change_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_streaming_display_change_integration_tests PRIVATE
    orvanta_media_streaming orvanta_media orvanta_channels orvanta_screens orvanta_platform_x11 orvanta_logging
    orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_streaming_display_change_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS media_integration)
endif()
