# The short form of the soak benchmark: a session of two minutes with steady tiles and chat through the demo
# build of the client (demo.cmake) under a private Xvfb; the client's resident memory must stay flat.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_app)
  add_executable(orvanta_soak_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_soak_integration_tests PRIVATE
    orvanta_screens orvanta_platform_net X11::X11 orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_soak_integration_tests OrvantaDemo changing_window)
  target_compile_definitions(orvanta_soak_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>"
    ORVANTA_CHANGING_WINDOW="$<TARGET_FILE:changing_window>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  add_test(NAME orvanta_soak_short
    COMMAND ${ORVANTA_DBUS_RUN_SESSION} -- $<TARGET_FILE:orvanta_soak_integration_tests>)
  # COST: the longest test of the suite (two minutes of session at least) starts first, so that a run on few
  # cores does not end with it alone; a fresh build has no record of earlier times for ctest to order by.
  set_tests_properties(orvanta_soak_short PROPERTIES
    TIMEOUT 400 LABELS x11_integration RESOURCE_LOCK orvanta_demo_client COST 300)
endif()
