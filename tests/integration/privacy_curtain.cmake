# The curtain windows and the local-input grab behind them, on a private two-monitor Xvfb.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(X11 REQUIRED)
  add_executable(orvanta_privacy_curtain_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/privacy_curtain_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_privacy_curtain_integration_tests PRIVATE
    orvanta_media_remote_control_qt orvanta_platform_input
    Qt6::Gui X11::X11 X11::Xtst X11::Xi orvanta_test_main GTest::gmock)
  # As for the other Qt tests under Xvfb: Qt's X11 integration keeps libdbus buffers until exit.
  gtest_discover_tests(orvanta_privacy_curtain_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
