# The update window under a private Xvfb.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(X11 REQUIRED)
  add_executable(orvanta_update_window_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/update_window_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_update_window_integration_tests PRIVATE
    orvanta_update_qt orvanta_update X11::X11 orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_update_window_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
