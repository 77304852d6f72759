# The installation: `cmake --install` of this build into prefixes of the tests' own, the installed agent's
# hand-over to its user unit (Xvfb, dbus-run-session, a stand-in systemctl), the removal program, and as root
# the Debian package in a private root, whose client runs with that root laid over /usr in a mount namespace. Each install needs every installed program built.
if(NOT ORVANTA_TSAN AND TARGET OrvantaTarsel AND TARGET Orvanta AND TARGET Kestrix)
  find_package(X11 REQUIRED)
  add_executable(tarsel_install_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/agent_install_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_windows.cpp)
  target_link_libraries(tarsel_install_integration_tests PRIVATE orvanta_test_main GTest::gmock
    nlohmann_json::nlohmann_json X11::X11)
  add_dependencies(tarsel_install_integration_tests OrvantaTarsel Orvanta Kestrix
    orvanta-tarsel-remove orvanta-pac-helper orvanta-update-install)
  get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
  target_compile_definitions(tarsel_install_integration_tests PRIVATE
    ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANTA_BUILD_DIR="${CMAKE_BINARY_DIR}"
    ORVANTA_CMAKE_COMMAND="${CMAKE_COMMAND}"
    ORVANTA_CPACK_COMMAND="${cmake_bin}/cpack")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(tarsel_install_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  # COST: among the suite's longest tests, so started early (a fresh build has no earlier times to order by).
  gtest_discover_tests(tarsel_install_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 1200 LABELS agent_install_integration COST 60)
endif()
