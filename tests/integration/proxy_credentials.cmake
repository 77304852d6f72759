# Proxy credentials (client/backend/proxy) in a real GNOME Keyring, the same way as the keyring store above.
if(NOT ORVANTA_TSAN)
  find_program(ORVANTA_GNOME_KEYRING_FOR_PROXY gnome-keyring-daemon)
  if(ORVANTA_GNOME_KEYRING_FOR_PROXY AND TARGET orvanta_backend_proxy)
    add_executable(orvanta_proxy_credentials_integration_tests
      ${CMAKE_CURRENT_SOURCE_DIR}/proxy_credentials_keyring_test.cpp)
    target_link_libraries(orvanta_proxy_credentials_integration_tests PRIVATE
      orvanta_backend_proxy orvanta_platform_secrets orvanta_test_main GTest::gmock)
    target_compile_definitions(orvanta_proxy_credentials_integration_tests PRIVATE
      ORVANTA_GNOME_KEYRING="${ORVANTA_GNOME_KEYRING_FOR_PROXY}")
    find_program(ORVANTA_DBUS_RUN_SESSION_FOR_PROXY dbus-run-session REQUIRED)
    set_target_properties(orvanta_proxy_credentials_integration_tests PROPERTIES
      CROSSCOMPILING_EMULATOR "${ORVANTA_DBUS_RUN_SESSION_FOR_PROXY};--")
    gtest_discover_tests(orvanta_proxy_credentials_integration_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 LABELS proxy_credentials_integration)
  endif()
endif()
