# The injected-input filter of the client's own QML controls, in a real window on a private Xvfb.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(X11 REQUIRED)
  add_executable(orvanta_input_qml_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/input_filter_qml_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_input_qml_integration_tests PRIVATE
    orvanta_media_input_qt orvanta_media_input_qtplugin orvanta_platform_input
    Qt6::Gui Qt6::Qml Qt6::Quick X11::X11 X11::Xtst X11::Xi orvanta_test_main GTest::gmock)
  # Qt's X11 integration keeps a libdbus connection's buffers until exit; LeakSanitizer reports them (with stacks
  # its fast unwinder cannot follow through the uninstrumented libraries, so no suppression matches them, and
  # the slow unwinder makes these tests time out). Leak checks stay on everywhere else.
  gtest_discover_tests(orvanta_input_qml_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
