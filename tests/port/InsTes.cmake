# SPDX-License-Identifier: GPL-3.0-or-later
# Install test: installs into a fresh prefix, starts the installed program,
# looks its help files up the way the help windows do, builds the .deb and
# reads its control data back.
#   -DBAU=<build dir> -DZIEL=<scratch dir> -DVER=<version> -DCPACK=<cpack>
#   -DHILPFA=<lookup helper>
file(REMOVE_RECURSE ${ZIEL})
set(pre ${ZIEL}/prefix)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BAU} --prefix ${pre}
                RESULT_VARIABLE rc OUTPUT_VARIABLE aus ERROR_VARIABLE aus)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${aus}")
endif()

foreach(datei bin/yrn-win share/yrn-win/YRN-HSW.txt share/yrn-win/YRN-HHW.txt
        share/yrn-win/bilder/StaBil.png share/yrn-win/bilder/Logo.png
        share/applications/yrn-win.desktop share/man/man1/yrn-win.1.gz
        share/icons/hicolor/scalable/apps/yrn-win.svg share/icons/hicolor/48x48/apps/yrn-win.png)
  if(NOT EXISTS ${pre}/${datei})
    message(FATAL_ERROR "not installed: ${datei}")
  endif()
endforeach()

file(STRINGS ${pre}/share/applications/yrn-win.desktop desktop)
foreach(muster "^Exec=yrn-win$" "^Icon=yrn-win$" "^Name\\[de\\]=." "^Comment\\[de\\]=."
        "^Categories=Utility\;Electronics\;$")
  set(gefunden FALSE)
  foreach(zeile IN LISTS desktop)
    if(zeile MATCHES "${muster}")
      set(gefunden TRUE)
    endif()
  endforeach()
  if(NOT gefunden)
    message(FATAL_ERROR "desktop entry has no line matching ${muster}")
  endif()
endforeach()

# The installed program starts from its prefix, with no build tree around.
execute_process(COMMAND ${pre}/bin/yrn-win --version RESULT_VARIABLE rc OUTPUT_VARIABLE aus ERROR_VARIABLE feh
                WORKING_DIRECTORY ${ZIEL} TIMEOUT 20)
if(NOT rc EQUAL 0 OR NOT aus STREQUAL "yrn-win ${VER}\n")
  message(FATAL_ERROR "yrn-win --version gave ${rc}: ${aus}${feh}")
endif()

execute_process(COMMAND ${HILPFA} ${pre}/bin RESULT_VARIABLE rc OUTPUT_VARIABLE aus)
set(erwartet "${pre}/share/yrn-win/YRN-HSW.txt\n${pre}/share/yrn-win/YRN-HHW.txt\n")
if(NOT aus STREQUAL erwartet)
  message(FATAL_ERROR "help lookup from ${pre}/bin found:\n${aus}expected:\n${erwartet}")
endif()

execute_process(COMMAND ${CPACK} -G DEB -B ${ZIEL}/deb --config ${BAU}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE aus ERROR_VARIABLE aus)
file(GLOB deb ${ZIEL}/deb/yrn-win_${VER}_*.deb)
if(NOT rc EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack made no .deb:\n${aus}")
endif()

execute_process(COMMAND dpkg-deb --info ${deb} RESULT_VARIABLE rc OUTPUT_VARIABLE info)
message(STATUS "${info}")
string(REGEX MATCH "\n Depends: [^\n]*" abh "${info}")
foreach(paket libqt6widgets6 libqt6gui6 "libqt6core6(t64)?" qt6-qpa-plugins qt6-translations-l10n
        fonts-liberation fonts-dseg libcap2 libc6 "libstdc\\+\\+6")
  if(NOT abh MATCHES "[ ,]${paket}( |,|$)")
    message(FATAL_ERROR "Depends lacks ${paket}:${abh}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE inhalt)
foreach(datei usr/bin/yrn-win usr/share/yrn-win/YRN-HSW.txt usr/share/yrn-win/YRN-HHW.txt
        usr/share/man/man1/yrn-win.1.gz usr/share/applications/yrn-win.desktop
        usr/share/icons/hicolor/scalable/apps/yrn-win.svg usr/share/doc/yrn-win/copyright
        usr/share/doc/yrn-win/changelog.gz usr/share/doc/yrn-win/README.md usr/share/doc/yrn-win/doc/Bedienung.md
        usr/share/doc/yrn-win/doc/bilder/kanalsteuerung.png usr/lib/systemd/system/yrn-win.service)
  string(FIND "${inhalt}" " ./${datei}\n" stelle)
  if(stelle EQUAL -1)
    message(FATAL_ERROR "the .deb lacks /${datei}:\n${inhalt}")
  endif()
endforeach()

# Debian's own package checker: any error fails, warnings are shown.
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --fail-on error --info ${deb}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE aus ERROR_VARIABLE aus TIMEOUT 300)
  message(STATUS "lintian:\n${aus}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian reports errors on ${deb} (exit ${rc}):\n${aus}")
  endif()
endif()
