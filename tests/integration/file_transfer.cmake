# The file-transfer service against the HTTPS back end of the Node peer, and a technician's file through the
# whole loop: offered on the session socket's "files" channel, downloaded from the back end.
if(NOT ORVANTA_TSAN AND TARGET orvanta_backend_http AND TARGET orvanta_filetransfer AND TARGET orvanta_platform_socketio)
  add_executable(orvanta_file_transfer_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/file_transfer_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/file_transfer_channel_test.cpp)
  target_link_libraries(orvanta_file_transfer_integration_tests PRIVATE
    orvanta_filetransfer orvanta_backend_http orvanta_backend orvanta_config orvanta_transport
    orvanta_channels orvanta_registry orvanta_storage orvanta_platform_socketio orvanta_platform_net
    orvanta_logging orvanta_test_main GTest::gmock)
  target_compile_definitions(orvanta_file_transfer_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(orvanta_file_transfer_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS file_transfer_integration)
endif()
