# The keyring secret store against a real GNOME Keyring on a private session bus (dbus-run-session); the test
# starts the keyring daemon itself with a fresh, unlocked login keyring in a temporary data folder.
if(NOT ORVANTA_TSAN)
  find_program(ORVANTA_GNOME_KEYRING gnome-keyring-daemon)
  if(ORVANTA_GNOME_KEYRING)
    add_executable(orvanta_secrets_integration_tests ${CMAKE_CURRENT_SOURCE_DIR}/keyring_secret_store_test.cpp)
    target_link_libraries(orvanta_secrets_integration_tests PRIVATE
      orvanta_platform_secrets orvanta_test_main GTest::gmock)
    target_compile_definitions(orvanta_secrets_integration_tests PRIVATE
      ORVANTA_GNOME_KEYRING="${ORVANTA_GNOME_KEYRING}")
    find_program(ORVANTA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
    set_target_properties(orvanta_secrets_integration_tests PROPERTIES
      CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION};--")
    gtest_discover_tests(orvanta_secrets_integration_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 LABELS secrets_integration)
  endif()
endif()
