# Runs in the install step (see orvanta_install_configured in orvanta.cmake): configures ORVANTA_TEMPLATE into
# a file named ORVANTA_OUTPUT_NAME for the prefix the files are installed to, and installs it into
# ORVANTA_DESTINATION below that prefix. Templates name the prefix in the form their format reads:
#   @ORVANTA_PREFIX@          as it is (desktop entries, D-Bus activation files without blanks)
#   @ORVANTA_PREFIX_SYSTEMD@  inside a double-quoted word of a systemd unit: \ and " escaped, % and $ doubled
#   @ORVANTA_PREFIX_XML@      inside XML text: & < > escaped
#   @ORVANTA_PREFIX_SHELL@    inside a double-quoted word of a shell-like command line (D-Bus "Exec="):
#                             \ " $ ` escaped
#   @ORVANTA_PREFIX_DESKTOP@  inside an argument of a desktop entry's "Exec=" that @ORVANTA_DESKTOP_QUOTE@
#                             opens and closes: escaped as for the shell, then every backslash doubled (the
#                             entry's string escaping), and % doubled (the field codes' escaping)
#   @ORVANTA_DESKTOP_QUOTE@   a double quote where the prefix holds a character the entry's "Exec=" reserves,
#                             else nothing: some launchers (xdg-open's generic fallback) take the first word
#                             of the line as it stands, quotes included, so a plain path stays unquoted
set(ORVANTA_PREFIX "${CMAKE_INSTALL_PREFIX}")

string(REPLACE "\\" "\\\\" ORVANTA_PREFIX_SYSTEMD "${ORVANTA_PREFIX}")
string(REPLACE "\"" "\\\"" ORVANTA_PREFIX_SYSTEMD "${ORVANTA_PREFIX_SYSTEMD}")
string(REPLACE "%" "%%" ORVANTA_PREFIX_SYSTEMD "${ORVANTA_PREFIX_SYSTEMD}")
string(REPLACE "$" "$$" ORVANTA_PREFIX_SYSTEMD "${ORVANTA_PREFIX_SYSTEMD}")

string(REPLACE "&" "&amp;" ORVANTA_PREFIX_XML "${ORVANTA_PREFIX}")
string(REPLACE "<" "&lt;" ORVANTA_PREFIX_XML "${ORVANTA_PREFIX_XML}")
string(REPLACE ">" "&gt;" ORVANTA_PREFIX_XML "${ORVANTA_PREFIX_XML}")

string(REPLACE "\\" "\\\\" ORVANTA_PREFIX_SHELL "${ORVANTA_PREFIX}")
string(REPLACE "\"" "\\\"" ORVANTA_PREFIX_SHELL "${ORVANTA_PREFIX_SHELL}")
string(REPLACE "$" "\\$" ORVANTA_PREFIX_SHELL "${ORVANTA_PREFIX_SHELL}")
string(REPLACE "`" "\\`" ORVANTA_PREFIX_SHELL "${ORVANTA_PREFIX_SHELL}")

string(REPLACE "\\" "\\\\" ORVANTA_PREFIX_DESKTOP "${ORVANTA_PREFIX_SHELL}")
string(REPLACE "%" "%%" ORVANTA_PREFIX_DESKTOP "${ORVANTA_PREFIX_DESKTOP}")
# The reserved characters of an "Exec=" argument: blanks, quotes, backslash and the shell's own.
set(ORVANTA_DESKTOP_QUOTE "")
string(FIND "${ORVANTA_PREFIX}" "\\" orvanta_backslash)
if(ORVANTA_PREFIX MATCHES "[ \t\n\"'><~|&;$*?#()`]" OR NOT orvanta_backslash EQUAL -1)
  set(ORVANTA_DESKTOP_QUOTE "\"")
endif()

# One folder per destination, so installs into two prefixes at once never share a configured file.
string(MD5 orvanta_install_id "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(orvanta_output "${ORVANTA_OUTPUT_FOLDER}/${orvanta_install_id}/${ORVANTA_OUTPUT_NAME}")
configure_file("${ORVANTA_TEMPLATE}" "${orvanta_output}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ORVANTA_DESTINATION}" TYPE FILE FILES "${orvanta_output}")
