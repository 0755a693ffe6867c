# How long a first build takes: most of a compile is spent parsing the Qt
# and standard headers, so the libraries compile their sources in small
# batches (unity builds) over headers that are parsed once (precompiled).
#
#   -DCMAKE_UNITY_BUILD=OFF                  every source file compiled alone
#   -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON    no precompiled headers
# Both together show a source file that forgets one of its own includes.

# A batch small enough that a one-file change recompiles little more than
# the file itself.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 6)
endif()

# Debug information: line tables only unless asked for in full. Backtraces
# still name files and lines, and a build takes about a third less time.
set(QVR_DEBUG_INFO lines CACHE STRING
  "Debug information of RelWithDebInfo builds: lines (line tables only) or full")
set_property(CACHE QVR_DEBUG_INFO PROPERTY STRINGS lines full)
if(QVR_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
elseif(NOT QVR_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QVR_DEBUG_INFO is lines or full, not ${QVR_DEBUG_INFO}")
endif()

# gold links the programs in about half the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold QVR_HAVE_GOLD)
if(QVR_HAVE_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# GCC takes a source file included into a batch for a header, and warns
# about a class deriving from one in an anonymous namespace (a test fixture
# and its tests, for one): a warning that is only right for real headers.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

# The headers most sources use. Widgetless code gets only the core set, so
# a widget used there without its include still fails to compile.
set(QVR_PCH_CORE
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
  <optional> <span> <stdexcept> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QIODevice> <QList> <QObject> <QPointer> <QRegularExpression> <QSaveFile>
  <QSet> <QString> <QStringList> <QTimer> <QUrl>)
set(QVR_PCH_WIDGETS ${QVR_PCH_CORE}
  <QAction> <QApplication> <QCheckBox> <QColor> <QDialog> <QDialogButtonBox>
  <QFrame> <QGridLayout> <QHBoxLayout> <QHeaderView> <QIcon> <QLabel>
  <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPlainTextEdit> <QProgressBar>
  <QPushButton> <QSlider> <QStyle> <QToolButton> <QVBoxLayout> <QWidget>)

# qvr_pch_donor(<name> HEADERS ... LINKS ...): an empty target that only
# precompiles HEADERS for other targets to reuse. GCC takes a precompiled
# header built with fewer -D options than the user's as long as the headers
# do not look at them, but refuses one where a -D value differs: the donor
# defines nothing of its own (only what LINKS bring).
function(qvr_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/pch/empty.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# With GCC the libraries share two precompiled headers; clang refuses one
# built with other -D options, so there each target precompiles its own.
set(QVR_PCH_SHARED OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QVR_PCH_SHARED ON)
  file(WRITE ${PROJECT_BINARY_DIR}/pch/empty.cpp "")
  qvr_pch_donor(qvr_pch_core HEADERS ${QVR_PCH_CORE} LINKS Qt6::Core)
  qvr_pch_donor(qvr_pch_widgets HEADERS ${QVR_PCH_WIDGETS} LINKS Qt6::Widgets)
endif()

# qvr_precompiled_headers(<target> core|widgets)
function(qvr_precompiled_headers target kind)
  if(QVR_PCH_SHARED)
    target_precompile_headers(${target} REUSE_FROM qvr_pch_${kind})
  elseif(kind STREQUAL "core")
    target_precompile_headers(${target} PRIVATE ${QVR_PCH_CORE})
  else()
    target_precompile_headers(${target} PRIVATE ${QVR_PCH_WIDGETS})
  endif()
endfunction()

# The test programs share one more. QtTest's headers stay out: they use
# QT_TESTCASE_BUILDDIR, which differs from folder to folder.
set(QVR_PCH_TESTS ${QVR_PCH_WIDGETS}
  <gtest/gtest.h> <QBuffer> <QElapsedTimer> <QEventLoop> <QProcess> <QTemporaryDir>)

# qvr_test_precompiled_headers(<test target>); with GCC the first call makes
# the shared one (GoogleTest must have been found).
function(qvr_test_precompiled_headers target)
  if(QVR_PCH_SHARED)
    if(NOT TARGET qvr_pch_tests)
      qvr_pch_donor(qvr_pch_tests HEADERS ${QVR_PCH_TESTS} LINKS GTest::gtest Qt6::Widgets)
    endif()
    target_precompile_headers(${target} REUSE_FROM qvr_pch_tests)
  else()
    target_precompile_headers(${target} PRIVATE ${QVR_PCH_TESTS})
  endif()
endfunction()
