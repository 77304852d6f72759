# The media stand-in against a private Xvfb (capture, JPEG tiles, window exclusion, monitor ids) and the
# display-change events against Xorg with the dummy video driver, which, unlike Xvfb, changes modes and sends
# RandR notifications. Both servers are started by the tests.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(X11 REQUIRED)
  add_executable(orvanta_media_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/media_tiles_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/media_display_change_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/media_bridge_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_media_integration_tests PRIVATE
    orvanta_media orvanta_platform_media orvanta_platform_media_qt orvanta_platform_x11 orvanta_logging PkgConfig::TURBOJPEG X11::X11
    orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_media_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS media_integration)
  # Xlib's macros (Status, None, Bool) break the Qt headers of the files after it in a unity batch.
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/media_tiles_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
