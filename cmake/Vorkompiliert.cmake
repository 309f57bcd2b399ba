# SPDX-License-Identifier: GPL-3.0-or-later
# Qt's headers are most of what each source file compiles. Three donor
# targets precompile the common ones once (Qt Core; plus Qt Widgets; plus Qt
# Test) and every library and test reuses the matching one: on two cores a
# build takes a third less time. The strict preset builds without them, so
# a missing include still shows there.
set(_yrn_kern <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QTimer>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QPointer> <QtCore/QStringList> <QtCore/QFileInfo>
    <algorithm> <array> <cstdint> <functional> <memory> <optional> <vector>)
set(_yrn_fen <QtWidgets/QWidget> <QtWidgets/QApplication> <QtWidgets/QPushButton> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QScrollBar> <QtWidgets/QCheckBox> <QtGui/QPainter> <QtGui/QAccessible>)
set(_yrn_test <QtTest/QTest> <QtTest/QSignalSpy> <QtCore/QTemporaryDir>)

# Qt Test defines each test's source and build folder, which differ from
# folder to folder and would make the shared header unusable; no test looks
# its data up through them (QFINDTESTDATA).
function(yrn_ohne_testpfade ziel)
  target_compile_options(${ziel} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  file(WRITE ${PROJECT_BINARY_DIR}/yrn_pch_leer.cpp "// donor of a precompiled header\n")
  add_library(yrn_pch_kern STATIC ${PROJECT_BINARY_DIR}/yrn_pch_leer.cpp)
  target_link_libraries(yrn_pch_kern PUBLIC Qt6::Core)
  target_precompile_headers(yrn_pch_kern PRIVATE ${_yrn_kern})
  add_library(yrn_pch_fen STATIC ${PROJECT_BINARY_DIR}/yrn_pch_leer.cpp)
  target_link_libraries(yrn_pch_fen PUBLIC Qt6::Widgets)
  target_precompile_headers(yrn_pch_fen PRIVATE ${_yrn_kern} ${_yrn_fen})
  if(YRN_TESTS)
    # The tests are executables, compiled as PIE where the libraries are
    # PIC; a header precompiled for a library is refused there (GCC 14 says
    # so), so the tests' donor is an executable too.
    file(WRITE ${PROJECT_BINARY_DIR}/yrn_pch_main.cpp "// donor of a precompiled header\nint main() { return 0; }\n")
    add_executable(yrn_pch_test ${PROJECT_BINARY_DIR}/yrn_pch_main.cpp)
    target_link_libraries(yrn_pch_test PUBLIC Qt6::Widgets Qt6::Network Qt6::Test)
    target_precompile_headers(yrn_pch_test PRIVATE ${_yrn_kern} ${_yrn_fen} ${_yrn_test})
    yrn_ohne_testpfade(yrn_pch_test)
  endif()
endif()

# Whether a target reaches Qt Widgets through what it links.
function(yrn_mit_widgets ziel ergebnis)
  set(${ergebnis} OFF PARENT_SCOPE)
  get_target_property(libs ${ziel} LINK_LIBRARIES)
  foreach(l IN LISTS libs)
    if(l STREQUAL "Qt6::Widgets")
      set(${ergebnis} ON PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${l} AND l MATCHES "^yrn_")
      yrn_mit_widgets(${l} tief)
      if(tief)
        set(${ergebnis} ON PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

function(yrn_pch ziel art)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  if(art STREQUAL "test")
    target_link_libraries(${ziel} PRIVATE Qt6::Widgets Qt6::Network)
    target_precompile_headers(${ziel} REUSE_FROM yrn_pch_test)
    yrn_ohne_testpfade(${ziel})
    return()
  endif()
  yrn_mit_widgets(${ziel} widgets)
  if(widgets)
    target_precompile_headers(${ziel} REUSE_FROM yrn_pch_fen)
  else()
    target_precompile_headers(${ziel} REUSE_FROM yrn_pch_kern)
  endif()
endfunction()
