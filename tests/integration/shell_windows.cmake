# The application shapes' windows on a private Xvfb: the main window's size, title and place, the commands of
# each shape, the About window, and the Quit command answered by the application delegate.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_app AND TARGET orvanta_ui_shell_qt)
  find_package(X11 REQUIRED)
  add_executable(orvanta_shell_windows_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/shell_windows_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/shell_x11_hints.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_shell_windows_integration_tests PRIVATE
    orvanta_app orvanta_ui_shell_qt orvanta_ui_shell_qtplugin orvanta_screens Qt6::Quick Qt6::Test X11::X11
    orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_shell_windows_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()

