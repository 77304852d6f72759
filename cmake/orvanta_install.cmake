# What `cmake --install` adds after every directory's own install rules, and the Debian package of it.
#
# The installed-files list: every file this installation put under the prefix, relative to it, itself
# included. The agent's removal program removes exactly these (agent/remover). Runs last: install rules run
# in the order they were declared, and this file is included after every directory.
install(CODE [[
  set(orvanta_list "share/orvanta/installed-files")
  set(orvanta_entries "${orvanta_list}")
  foreach(orvanta_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    # Named under the prefix, with or without the staging folder of DESTDIR in front.
    set(orvanta_relative "")
    foreach(orvanta_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/" "${CMAKE_INSTALL_PREFIX}/")
      string(LENGTH "${orvanta_root}" orvanta_length)
      string(SUBSTRING "${orvanta_file}" 0 ${orvanta_length} orvanta_head)
      if(orvanta_relative STREQUAL "" AND orvanta_head STREQUAL orvanta_root)
        string(SUBSTRING "${orvanta_file}" ${orvanta_length} -1 orvanta_relative)
      endif()
    endforeach()
    if(orvanta_relative STREQUAL "")
      message(FATAL_ERROR "installed outside the prefix: ${orvanta_file}")
    endif()
    list(APPEND orvanta_entries "${orvanta_relative}")
  endforeach()
  list(REMOVE_DUPLICATES orvanta_entries)
  list(SORT orvanta_entries)
  string(REPLACE ";" "\n" orvanta_text "${orvanta_entries}")
  string(MD5 orvanta_install_id "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(orvanta_file "${CMAKE_BINARY_DIR}/install/${orvanta_install_id}/installed-files")
  file(WRITE "${orvanta_file}" "${orvanta_text}\n")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/orvanta" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${orvanta_file}")
]])

# `cpack -G DEB` in the build folder: one package "orvanta" under /usr, its library dependencies found by
# dpkg-shlibdeps and the programs it runs declared below.
set(CPACK_PACKAGE_NAME ${ORVANTA_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_CONTACT "Orvanta")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Remote support for Linux desktops: support client, unattended-access agent and activity recorder")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules see /usr as their prefix (the files that name programs must name them there); the package's
# staging folder comes in through DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run as programs or loaded by Qt at run time, so not found by dpkg-shlibdeps: administrator rights (pkexec),
# the user units (systemctl), the session bus, the desktop's link handler and proxy settings, the database of
# desktop entries that makes the client the link handler for every user (desktop-file-utils), text
# recognition's English data, Qt's X11 platform and the QML modules the views import.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "pkexec | policykit-1, systemd, dbus-user-session | dbus-x11, xdg-utils, desktop-file-utils, libglib2.0-bin, tesseract-ocr-eng, qt6-qpa-plugins, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-window, qml6-module-qtqml-workerscript")
# Commands in a terminal window, elevated commands, a keyring for the agent's key.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tmux, xterm, sudo, gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
