# Capture -> tile diff -> JPEG frames per second at 1920x1080 and 3840x2160, full frames and changed tiles only,
# against the 1/15 s and 1/30 s frame budgets, beside memcpy of one frame, the plain capture rate and the JPEG
# library alone on the same threads.
add_executable(tiles_bench ${CMAKE_CURRENT_LIST_DIR}/tiles_bench.cpp)
target_link_libraries(tiles_bench PRIVATE orvanta_platform_media orvanta_platform_x11 X11::X11 PkgConfig::TURBOJPEG)
