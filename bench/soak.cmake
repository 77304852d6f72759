# A long session through the demo build of the client with steady tiles and chat; prints the client's resident
# memory at the start and end (an hour unless ORVANTA_SOAK_SECONDS says otherwise; `make bench` gives it
# SOAK_SECONDS, 300 unless set).
if(TARGET OrvantaDemo AND TARGET changing_window)
  add_executable(soak_bench
    ${CMAKE_CURRENT_LIST_DIR}/soak_bench.cpp ${PROJECT_SOURCE_DIR}/tests/integration/x11_test_support.cpp)
  target_link_libraries(soak_bench PRIVATE orvanta_screens orvanta_platform_net X11::X11)
  add_dependencies(soak_bench OrvantaDemo changing_window)
  target_compile_definitions(soak_bench PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>"
    ORVANTA_CHANGING_WINDOW="$<TARGET_FILE:changing_window>")
endif()
