# Chat, typing status, whiteboard and laser pointer through the Node peer's session server, with the overlays
# on a private Xvfb.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_platform_socketio)
  add_executable(orvanta_collaboration_session_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/collaboration_session_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_collaboration_session_integration_tests PRIVATE
    orvanta_collaboration orvanta_ui_collaboration orvanta_ui_collaboration_qt orvanta_framework_qt orvanta_transport
    orvanta_channels orvanta_registry orvanta_text orvanta_platform_socketio orvanta_platform_net orvanta_logging
    Qt6::Gui orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_collaboration_session_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_collaboration_session_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS collaboration_integration)
endif()
