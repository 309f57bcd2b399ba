# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: fortified C library calls, stack protector, format checks, full
# RELRO and immediate binding; PIE for the program. Optimisation and debug
# info stay with the build type; -ffile-prefix-map is left out because the
# tests find their data through __FILE__.
option(YRN_HAERTUNG "Build with Debian's hardening flags" ON)
if(NOT YRN_HAERTUNG)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

find_program(YRN_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT YRN_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
  return()
endif()

function(yrn_buildflags art ergebnis)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${YRN_DPKG_BUILDFLAGS} --get ${art}
                  OUTPUT_VARIABLE aus OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${art} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${aus}")
  list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
  set(${ergebnis} ${flags} PARENT_SCOPE)
endfunction()

yrn_buildflags(CPPFLAGS yrn_cpp)
yrn_buildflags(CXXFLAGS yrn_cxx)
yrn_buildflags(LDFLAGS yrn_ld)
# _FORTIFY_SOURCE needs optimisation; a Debug build would only warn about it.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(FILTER yrn_cpp EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
add_compile_options(${yrn_cpp} ${yrn_cxx})
add_link_options(${yrn_ld})
message(STATUS "Hardening: ${yrn_cpp} ${yrn_cxx} ${yrn_ld}")
