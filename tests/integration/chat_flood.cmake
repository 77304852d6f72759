# A hostile technician floods the real client (the demo build, windowed under Xvfb) with chat messages through the
# Node peer; the client must stay responsive and within a memory bound.
# The demo build of the client (demo.cmake) is the one run; it is declared there, after this file.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT AND TARGET orvanta_app)
  add_executable(orvanta_chat_flood_integration_tests
    ${CMAKE_CURRENT_LIST_DIR}/chat_flood_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp)
  target_link_libraries(orvanta_chat_flood_integration_tests PRIVATE
    orvanta_screens orvanta_platform_net X11::X11 orvanta_test_main GTest::gmock)
  add_dependencies(orvanta_chat_flood_integration_tests OrvantaDemo)
  target_compile_definitions(orvanta_chat_flood_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  add_test(NAME orvanta_chat_flood
    COMMAND ${ORVANTA_DBUS_RUN_SESSION} -- $<TARGET_FILE:orvanta_chat_flood_integration_tests>)
  set_tests_properties(orvanta_chat_flood PROPERTIES
    TIMEOUT 400 LABELS x11_integration RESOURCE_LOCK orvanta_demo_client)
endif()
