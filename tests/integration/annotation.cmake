# The annotation overlays (whiteboard drawing, laser dot) on a private Xvfb without a compositing manager:
# what they draw, that clicks pass through them and that they never take focus.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(X11 REQUIRED)
  add_executable(orvanta_annotation_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/annotation_overlay_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/annotation_x11_click.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_annotation_integration_tests PRIVATE
    orvanta_ui_collaboration_qt orvanta_framework_qt Qt6::Gui X11::X11 X11::Xtst orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_annotation_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS x11_integration)
endif()
