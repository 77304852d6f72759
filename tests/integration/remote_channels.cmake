# The technician's input and permission channels against the Node peer's session server, and clipboard
# synchronisation with a real X clipboard (a private Xvfb, copies made by xclip).
if(NOT ORVANTA_TSAN AND TARGET orvanta_platform_socketio AND TARGET orvanta_clipboard_watcher)
  add_executable(orvanta_remote_channels_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/remote_channels_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_remote_channels_integration_tests PRIVATE
    orvanta_transport orvanta_channels orvanta_clipboard_watcher orvanta_platform_clipboard orvanta_registry
    orvanta_platform_socketio orvanta_platform_net orvanta_logging orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_remote_channels_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_remote_channels_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS remote_channels_integration)
endif()
