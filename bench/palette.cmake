# How long building a palette takes (the generator's bisections included): done on the main thread at start and
# at each branding.
add_executable(palette_bench ${CMAKE_CURRENT_LIST_DIR}/palette_bench.cpp)
target_link_libraries(palette_bench PRIVATE orvanta_ui_foundation)
