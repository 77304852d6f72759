# A chat flood through the demo build of the client (20,000 messages of 1 KB, then a second technician); prints
# how soon the new technician was answered, the main thread's longest answer and the peak resident memory, and
# fails past the bounds a user would feel.
if(TARGET OrvantaDemo)
  add_executable(chat_flood_bench
    ${CMAKE_CURRENT_LIST_DIR}/chat_flood_bench.cpp ${PROJECT_SOURCE_DIR}/tests/integration/x11_test_support.cpp)
  target_link_libraries(chat_flood_bench PRIVATE orvanta_screens orvanta_platform_net X11::X11)
  add_dependencies(chat_flood_bench OrvantaDemo)
  target_compile_definitions(chat_flood_bench PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_DEMO_CLIENT="$<TARGET_FILE:OrvantaDemo>")
endif()
