# SPDX-License-Identifier: MIT
# The Qt of the build: Qt 6 on Linux; on Windows Qt 5.15, the last Qt that runs on Windows 7 SP1
# and 8.1 (Qt 6 needs Windows 10). The code names Qt's targets without their version (Qt::Core),
# as both Qts provide them; what else differs lives here and in platform/qt/qt_compat.h (Core)
# and qt_gui_compat.h (Gui).
if(WIN32)
  set(utilbd_default_qt 5)
else()
  set(utilbd_default_qt 6)
endif()
set(UTILBD_QT_MAJOR ${utilbd_default_qt} CACHE STRING "The major version of Qt: 6, or 5 (5.15)")
set_property(CACHE UTILBD_QT_MAJOR PROPERTY STRINGS 5 6)

# utilbd_find_qt(component...): finds those components of the build's Qt.
macro(utilbd_find_qt)
  if(UTILBD_QT_MAJOR EQUAL 5)
    find_package(Qt5 5.15 REQUIRED COMPONENTS ${ARGN})
  else()
    find_package(Qt6 REQUIRED COMPONENTS ${ARGN})
  endif()
endmacro()

# utilbd_add_qt_resources(TARGET NAME PREFIX prefix BASE folder FILES file...): compiles the files
# into TARGET as resources under :PREFIX, named by their path below BASE. Qt 5 has no such call:
# its resource file is written here, and its object goes to every program that links TARGET
# (a static library would otherwise leave out the object nothing names).
function(utilbd_add_qt_resources target name)
  cmake_parse_arguments(ARG "" "PREFIX;BASE" "FILES" ${ARGN})
  if(NOT UTILBD_QT_MAJOR EQUAL 5)
    qt_add_resources(${target} ${name} PREFIX ${ARG_PREFIX} BASE ${ARG_BASE} FILES ${ARG_FILES})
    return()
  endif()
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc)
  set(entries "")
  foreach(file ${ARG_FILES})
    file(RELATIVE_PATH alias ${ARG_BASE} ${file})
    string(APPEND entries "    <file alias=\"${alias}\">${file}</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${qrc} CONTENT
       "<RCC>\n  <qresource prefix=\"${ARG_PREFIX}\">\n${entries}  </qresource>\n</RCC>\n" @ONLY)
  qt5_add_resources(sources ${qrc} OPTIONS -name ${name})
  add_library(${target}_${name} OBJECT ${sources})
  target_link_libraries(${target}_${name} PRIVATE Qt::Core)
  target_sources(${target} INTERFACE $<TARGET_OBJECTS:${target}_${name}>)
endfunction()

# The folder of Qt's own translations (qtbase_pt_BR.qm) on the build machine: Debian's
# qt6-translations-l10n, or qttranslations5-l10n for Qt 5 (the .qm files serve every platform).
if(UTILBD_QT_MAJOR EQUAL 5)
  set(UTILBD_QT_TRANSLATIONS /usr/share/qt5/translations)
elseif(QT_HOST_PATH)
  set(UTILBD_QT_TRANSLATIONS ${QT_HOST_PATH}/share/qt6/translations)
else()
  set(UTILBD_QT_TRANSLATIONS /usr/share/qt6/translations)
endif()
