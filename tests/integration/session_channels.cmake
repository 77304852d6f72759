# The session's channels (system information, host commands, viewers, tiles) against the session server of the
# Node peer, with a private Xvfb for the displays.
if(NOT ORVANTA_TSAN AND TARGET orvanta_platform_socketio)
  add_executable(orvanta_session_channels_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/session_channels_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_session_channels_integration_tests PRIVATE
    orvanta_transport orvanta_channels orvanta_registry orvanta_screens orvanta_system orvanta_platform_x11
    orvanta_platform_socketio orvanta_platform_net orvanta_logging orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_session_channels_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_session_channels_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS session_channels_integration)
endif()
