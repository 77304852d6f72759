# Commands run for real: headless runs, terminal windows of a private tmux server (also the elevated session,
# with a stand-in sudo typed into through tmux) and xterm windows on a private Xvfb.
if(NOT ORVANTA_TSAN)
  file(GLOB commands_integration_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/commands_*.cpp)
  add_executable(orvanta_commands_integration_tests
    ${commands_integration_sources} ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_commands_integration_tests PRIVATE
    orvanta_commandagent orvanta_platform_terminal orvanta_logging orvanta_test_main GTest::gmock)
  gtest_discover_tests(orvanta_commands_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS commands_integration)
endif()
