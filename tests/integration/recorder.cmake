# The recorder on a real session bus: every test runs on a fresh bus of dbus-run-session whose configuration
# lets the bus start Kestrix on first use (D-Bus activation) over a desktop fixture; the test process plays the
# client, and kestrixctl is tried as well.
if(NOT ORVANTA_TSAN)
  set(KESTRIX_TEST_SERVICES ${CMAKE_CURRENT_BINARY_DIR}/recorder_services)
  set(KESTRIX_EXEC "$<TARGET_FILE:Kestrix> --accessibility-fixture ${PROJECT_SOURCE_DIR}/recorder/service/testdata/notes_desktop.json")
  file(GENERATE OUTPUT ${KESTRIX_TEST_SERVICES}/com.kelvane.Kestrix.service CONTENT
"[D-BUS Service]
Name=com.kelvane.Kestrix
Exec=${KESTRIX_EXEC}
")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/recorder_bus.conf.in ${CMAKE_CURRENT_BINARY_DIR}/recorder_bus.conf @ONLY)

  add_executable(kestrix_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/recorder_service_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(kestrix_integration_tests PRIVATE
    kestrix_protocol orvanta_platform_ipc orvanta_test_main GTest::gmock)
  add_dependencies(kestrix_integration_tests Kestrix kestrixctl)
  target_compile_definitions(kestrix_integration_tests PRIVATE
    KESTRIXCTL="$<TARGET_FILE:kestrixctl>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(kestrix_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR
      "${ORVANTA_DBUS_RUN_SESSION};--config-file=${CMAKE_CURRENT_BINARY_DIR}/recorder_bus.conf;--")
  gtest_discover_tests(kestrix_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS recorder_integration)
endif()

# The recorder over the desktop's accessibility bus: a Qt window with a name and a password field, the
# accessibility bus that the session bus of dbus-run-session starts on demand, Xvfb and XTest.
if(NOT ORVANTA_TSAN AND ORVANTA_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(kestrix_form_window ${CMAKE_CURRENT_SOURCE_DIR}/kestrix_form_window.cpp)
  target_link_libraries(kestrix_form_window PRIVATE Qt6::Widgets)

  add_executable(kestrix_accessibility_integration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/recorder_accessibility_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11_test_support.cpp)
  target_link_libraries(kestrix_accessibility_integration_tests PRIVATE
    kestrix_protocol orvanta_platform_accessibility orvanta_platform_input orvanta_platform_ipc orvanta_test_main
    GTest::gmock)
  add_dependencies(kestrix_accessibility_integration_tests Kestrix kestrix_form_window)
  target_compile_definitions(kestrix_accessibility_integration_tests PRIVATE
    KESTRIX="$<TARGET_FILE:Kestrix>" KESTRIX_FORM_WINDOW="$<TARGET_FILE:kestrix_form_window>")
  find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  set_target_properties(kestrix_accessibility_integration_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
  gtest_discover_tests(kestrix_accessibility_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS recorder_integration)

  # Text recognition with Tesseract on a picture Qt draws.
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_executable(kestrix_recognition_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/recorder_recognition_test.cpp)
  target_link_libraries(kestrix_recognition_integration_tests PRIVATE
    kestrix_recognition Qt6::Gui orvanta_test_main GTest::gmock)
  gtest_discover_tests(kestrix_recognition_integration_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS recorder_integration)
endif()
