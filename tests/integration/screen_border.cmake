# The red frame around the shared display and the status bar's own buttons, as real X windows on a private
# two-monitor Xvfb.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_ui_statusbar_qt)
  find_package(X11 REQUIRED)
  add_executable(orvanta_screen_border_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/screen_border_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_screen_border_integration_tests PRIVATE
    orvanta_ui_statusbar_qt orvanta_ui_statusbar_qtplugin orvanta_platform_input
    Qt6::Gui X11::X11 X11::Xext X11::Xtst X11::Xi orvanta_test_main GTest::gmock)
  # As for the other Qt tests under Xvfb: Qt's X11 integration keeps libdbus buffers until exit.
  gtest_discover_tests(orvanta_screen_border_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
