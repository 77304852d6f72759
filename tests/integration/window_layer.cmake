# The window layer under a private Xvfb: request windows above the main window and their keyboard answers.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(X11 REQUIRED)
  add_executable(orvanta_window_layer_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/window_layer_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_window_layer_integration_tests PRIVATE
    orvanta_ui_foundation_qt orvanta_ui_foundation_qtplugin orvanta_framework_qt Qt6::Quick Qt6::Test X11::X11
    orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_window_layer_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()

# The notifications loop's non-modal questions in request windows on a real X server, answered by key.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  add_executable(orvanta_notification_windows_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/notification_windows_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_notification_windows_integration_tests PRIVATE
    orvanta_ui_dialogs_qt orvanta_registry orvanta_ui_foundation_qt orvanta_ui_foundation_qtplugin
    orvanta_framework_qt Qt6::Quick Qt6::Test orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_notification_windows_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
