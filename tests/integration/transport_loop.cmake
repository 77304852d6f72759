# The transport and state loops over the real socket service against the session server of the Node peer.
if(NOT ORVANTA_TSAN AND TARGET orvanta_platform_socketio)
  add_executable(orvanta_transport_loop_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/transport_loop_test.cpp)
  target_link_libraries(orvanta_transport_loop_integration_tests PRIVATE
    orvanta_transport_loop orvanta_control_state orvanta_transport orvanta_channels orvanta_registry
    orvanta_backend_proxy orvanta_platform_socketio orvanta_platform_net orvanta_logging orvanta_test_main
    GTest::gmock)
  target_compile_definitions(orvanta_transport_loop_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_transport_loop_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS transport_loop_integration)
endif()
