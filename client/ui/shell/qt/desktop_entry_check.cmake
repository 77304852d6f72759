# Installs only the desktop-entry component into a fresh prefix and checks what landed there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component desktop_entry --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${output}")
endif()
set(entry ${PREFIX}/share/applications/orvanta.desktop)
if(NOT EXISTS ${entry})
  message(FATAL_ERROR "no desktop entry at ${entry}")
endif()
file(READ ${entry} text)
# The test's prefix has no character the entry reserves: the program's path stands unquoted, as launchers that
# take the line's first word as it stands need it.
foreach(line "MimeType=x-scheme-handler/derezudaz;" "Type=Application" "Icon=orvanta"
    "Exec=${PREFIX}/libexec/orvanta/Orvanta %u")
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks '${line}':\n${text}")
  endif()
endforeach()
if(NOT EXISTS ${PREFIX}/libexec/orvanta/register-url-handler)
  message(FATAL_ERROR "the registration step is not installed")
endif()
