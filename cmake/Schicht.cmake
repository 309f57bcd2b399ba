# SPDX-License-Identifier: GPL-3.0-or-later
# Layers the build enforces. Each library shows the libraries that link it
# only its own headers, under the name of its folder ("bus/ModBus.h"): its
# include directory in the build tree holds links to exactly the headers
# listed among its sources. An include of a layer a library does not link
# therefore fails to compile, instead of compiling because all of src/ is
# on every path.
function(yrn_schicht ziel ordner)
  get_target_property(quellen ${ziel} SOURCES)
  set(wurzel ${PROJECT_BINARY_DIR}/schichten/${ziel})
  file(REMOVE_RECURSE ${wurzel})
  file(MAKE_DIRECTORY ${wurzel}/${ordner})
  foreach(q IN LISTS quellen)
    if(q MATCHES "\\.h$")
      get_filename_component(name ${q} NAME)
      get_filename_component(pfad ${q} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(CREATE_LINK ${pfad} ${wurzel}/${ordner}/${name} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${ziel} PUBLIC ${wurzel})
  yrn_streng(${ziel})
  yrn_pch(${ziel} bibliothek)
endfunction()

# Qt's strict string handling for the program's own code (the "ci" preset):
# every text from a char array says which encoding it is in.
function(yrn_streng ziel)
  if(YRN_STRENG)
    target_compile_definitions(${ziel} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
                                               QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER
                                               QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  endif()
endfunction()
