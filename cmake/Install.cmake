# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: the program in bin/, help files and pictures in
# share/yrn-win/ (where the installed program looks for them), the desktop
# entry, the icon in the hicolor theme, the German man page, and a .deb.
include(GNUInstallDirs)

# The maintainer of the .deb, by the Debian convention: DEBFULLNAME and
# DEBEMAIL when set at configure time, else the cache variable, which whoever
# distributes the program sets. The default's mail host is a reserved
# ".invalid" name on purpose: it names no one.
set(yrn_pfleger "YRN-WIN-Projekt <yrn-win@paket.invalid>")
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(yrn_pfleger "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(yrn_pfleger "$ENV{DEBEMAIL}")
  endif()
endif()
set(YRN_MAINTAINER "${yrn_pfleger}" CACHE STRING "Maintainer field of the .deb and its changelog")
set(yrn_daten ${CMAKE_INSTALL_DATADIR}/yrn-win)
set(yrn_res ${PROJECT_SOURCE_DIR}/resources)
set(yrn_pak ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS yrn-win RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The help texts, read at run time through ../share/yrn-win/ from bin/.
install(FILES ${yrn_res}/YRN-HSW.txt ${yrn_res}/YRN-HHW.txt DESTINATION ${yrn_daten})

# The pictures (the windows carry them as Qt resources too), without the
# script that makes them.
install(DIRECTORY ${yrn_res}/bilder DESTINATION ${yrn_daten}
        FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg" PATTERN "*.bmp")

# The example sequence programs, offered by the program window's "Beispiel laden…".
install(DIRECTORY ${yrn_res}/beispiele DESTINATION ${yrn_daten} FILES_MATCHING PATTERN "*.ABL")

install(FILES ${yrn_pak}/yrn-win.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The headless service, installed and not enabled (no maintainer script
# enables it). Relative, so an install into a prefix stays inside it.
install(FILES ${yrn_pak}/yrn-win.service DESTINATION lib/systemd/system)
# The drivers the service needs, loaded at boot.
install(FILES ${yrn_pak}/yrn-win-module.conf DESTINATION lib/modules-load.d RENAME yrn-win.conf)

# The icon in every size there is, already laid out as the hicolor theme.
install(DIRECTORY ${yrn_res}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "yrn-win.png" PATTERN "yrn-win.svg")

# Debian ships man pages compressed.
find_program(YRN_GZIP gzip REQUIRED)
set(yrn_man ${PROJECT_BINARY_DIR}/yrn-win.1.gz)
add_custom_command(OUTPUT ${yrn_man}
  COMMAND ${YRN_GZIP} -9n -c ${yrn_pak}/yrn-win.1 > ${yrn_man}
  DEPENDS ${yrn_pak}/yrn-win.1 VERBATIM)
add_custom_target(yrn_man ALL DEPENDS ${yrn_man})
install(FILES ${yrn_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# /usr/share/doc/yrn-win: the user's documentation, the machine-readable
# copyright file and the changelog, compressed as Debian ships it.
configure_file(${yrn_pak}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(yrn_chl ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${yrn_chl}
  COMMAND ${YRN_GZIP} -9n -c ${PROJECT_BINARY_DIR}/changelog > ${yrn_chl}
  DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(yrn_changelog ALL DEPENDS ${yrn_chl})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${yrn_pak}/copyright ${yrn_chl}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual, one page a subject, with its pictures; the README's links
# into doc/ hold there as in the source tree.
file(GLOB yrn_doc CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.md)
file(GLOB yrn_bil CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/bilder/*.png)
install(FILES ${yrn_doc} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
install(FILES ${yrn_bil} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc/bilder)
# An example drop-in for the service on an MQTT broker, documentation only.
install(FILES ${yrn_pak}/yrn-win-mqtt.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The .deb. dpkg-shlibdeps computes the libraries the program links; Depends
# adds what it loads or reads without linking: the Qt platform plugins, the
# German button texts and the fonts the layout is drawn with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yrn-win)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${YRN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zeigt die Kanäle E0, E1, A0 und A1 eines Moduls am Parallelport, schaltet\nAusgangsbits und überträgt von Hand oder zeitgesteuert. Ohne Schnittstelle\narbeitet es mit einem simulierten Modul.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation, fonts-dseg")
# setcap, to grant the port permission once after installing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcap2-bin")
include(CPack)
