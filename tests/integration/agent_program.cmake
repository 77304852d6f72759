# The agent program against the local service of tests/peer, under Xvfb and dbus-run-session (or a session
# bus of the test's own): what it reports of this machine and desktop, and its start without a keyring.
if(NOT ORVANTA_TSAN AND TARGET OrvantaTarsel)
  add_executable(tarsel_program_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/agent_program_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(tarsel_program_integration_tests PRIVATE
    tarsel_service orvanta_platform_net orvanta_logging orvanta_test_main GTest::gmock)
  add_dependencies(tarsel_program_integration_tests OrvantaTarsel orvanta_fake_support_client)
  target_compile_definitions(tarsel_program_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_TARSEL_PROGRAM="$<TARGET_FILE:OrvantaTarsel>"
    ORVANTA_FAKE_SUPPORT_CLIENT="$<TARGET_FILE:orvanta_fake_support_client>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(tarsel_program_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  # COST: among the suite's longest tests, so started early (a fresh build has no earlier times to order by).
  gtest_discover_tests(tarsel_program_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS agent_program_integration COST 60)
endif()
