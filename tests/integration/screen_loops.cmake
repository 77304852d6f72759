# The streaming and remote-control loops and the application's privacy curtain against the Node peer's session
# server, on a private two-monitor Xvfb with a second master device standing for the local hardware. With them:
# clipboard sync through the loop (copies made by xclip), the media stand-in's tiles under the curtain, a client
# killed with the curtain on (curtain_client_helper), and the curtain's place above the annotation overlays.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_platform_socketio AND TARGET orvanta_media_streaming)
  find_package(X11 REQUIRED)
  add_executable(orvanta_screen_loops_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/screen_loops_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clipboard_loop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curtain_capture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curtain_kill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curtain_overlay_order_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_screen_loops_integration_tests PRIVATE
    orvanta_media_streaming orvanta_media_remote_control_qt orvanta_media_remote_control orvanta_transport
    orvanta_channels orvanta_registry orvanta_framework_qt orvanta_platform_socketio orvanta_platform_net
    orvanta_platform_input orvanta_platform_x11 orvanta_logging Qt6::Gui X11::X11 X11::Xtst X11::Xi
    orvanta_media orvanta_platform_media orvanta_platform_media_qt orvanta_platform_clipboard
    orvanta_ui_collaboration_qt
    orvanta_test_main GTest::gmock)
  add_executable(curtain_client_helper ${CMAKE_CURRENT_LIST_DIR}/curtain_client_helper.cpp)
  target_link_libraries(curtain_client_helper PRIVATE
    orvanta_media_remote_control_qt orvanta_platform_input orvanta_platform_x11 Qt6::Gui)
  add_dependencies(orvanta_screen_loops_integration_tests curtain_client_helper)
  target_compile_definitions(orvanta_screen_loops_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_CURTAIN_CLIENT_HELPER="$<TARGET_FILE:curtain_client_helper>")
  # As for the other Qt tests under Xvfb: Qt's X11 integration keeps libdbus buffers until exit.
  gtest_discover_tests(orvanta_screen_loops_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
