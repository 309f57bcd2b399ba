# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the include lines of every file under QUELLE against the layer
# order. A layer is a folder of src/ ("bus/direkt" counts as its own); the
# shared folder holds two: its core (the headers in KERN) and its widgets
# part. Prints every include against the order and fails if there is one.
#
#   cmake -DQUELLE=src -DKERN="ProVar.h;..." -DQTINC=/usr/include/.../qt6 -P SchPru.cmake

cmake_minimum_required(VERSION 3.25)

# What each layer may include besides itself.
set(darf_kern "")
set(darf_shared kern)
set(darf_bus kern)
set(darf_bus/direkt kern bus)
set(darf_modell kern bus)
set(darf_sim kern shared bus)
set(darf_wiring kern shared bus modell)
set(darf_remote kern bus modell)
set(darf_mqtt kern bus modell)
set(darf_recording kern bus modell)
set(darf_programm kern bus modell)
set(darf_programmfen kern shared bus modell programm)
set(darf_zeitverlauf kern shared bus modell recording)
set(darf_channels kern shared bus modell)
set(darf_settings kern shared bus modell channels)
set(darf_portdialog kern shared)
set(darf_windows kern shared)
set(darf_app kern shared bus bus/direkt modell wiring remote mqtt recording programm programmfen zeitverlauf sim channels settings portdialog windows)
# Layers that must run without a window: no Qt Widgets or Qt Gui headers.
set(ohne_gui kern bus bus/direkt modell remote mqtt recording programm)

foreach(k IN LISTS KERN)
  get_filename_component(n ${k} NAME)
  list(APPEND kern_namen ${n})
endforeach()

# The layer of a file or of an include path relative to src/.
function(schicht pfad ergebnis)
  get_filename_component(ord ${pfad} DIRECTORY)
  get_filename_component(name ${pfad} NAME)
  if(ord STREQUAL "shared")
    if(name IN_LIST kern_namen)
      set(ord kern)
    endif()
  endif()
  set(${ergebnis} ${ord} PARENT_SCOPE)
endfunction()

set(fehler 0)
file(GLOB_RECURSE dateien RELATIVE ${QUELLE} ${QUELLE}/*.h ${QUELLE}/*.cpp)
foreach(d IN LISTS dateien)
  schicht(${d} von)
  if(NOT DEFINED darf_${von})
    message("${d}: Schicht '${von}' fehlt in der Tabelle von ${CMAKE_CURRENT_LIST_FILE}")
    math(EXPR fehler "${fehler} + 1")
    continue()
  endif()
  file(STRINGS ${QUELLE}/${d} zeilen REGEX "^[ \t]*#[ \t]*include")
  foreach(z IN LISTS zeilen)
    if(z MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      # Generated headers of the layer itself (windows/Kontakt.h) count as its own.
      schicht(${inc} nach)
      if(NOT nach STREQUAL von AND NOT nach IN_LIST darf_${von})
        message("${d}: #include \"${inc}\" greift von '${von}' auf '${nach}' zu")
        math(EXPR fehler "${fehler} + 1")
      endif()
    elseif(z MATCHES "#[ \t]*include[ \t]*<([^>]+)>" AND von IN_LIST ohne_gui)
      set(inc ${CMAKE_MATCH_1})
      string(REGEX REPLACE "^(QtWidgets|QtGui)/" "" kurz ${inc})
      if(NOT inc STREQUAL kurz OR EXISTS ${QTINC}/QtWidgets/${inc} OR EXISTS ${QTINC}/QtGui/${inc})
        message("${d}: #include <${inc}> ist Qt Widgets oder Qt Gui, in '${von}' ohne Fenster")
        math(EXPR fehler "${fehler} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(fehler GREATER 0)
  message(FATAL_ERROR "${fehler} Includes gegen die Schichtenfolge")
endif()
list(LENGTH dateien n)
message("${n} Dateien, alle Includes in Schichtenfolge")
