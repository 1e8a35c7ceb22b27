# SPDX-License-Identifier: MIT
# utilbd_windows_resources(TARGET FILE_DESCRIPTION text [FILE_NAME name] [ICON]): gives a Windows
# executable its resources: the version record in Brazilian Portuguese (language 1046, code page
# 1252) with the project's version, FILE_DESCRIPTION, the company and the copyright, a manifest
# (run as invoker, per-monitor DPI awareness, common controls 6, Windows 7 to 11) and, with ICON,
# the program's icon made from dist/icons; and the check that ends it with a message on a
# Windows older than 7 SP1 (platform/os/windows_version_check.cpp). FILE_NAME names the built
# file when it is not TARGET.exe. Elsewhere it does nothing.
set(utilbd_windows_resources_dir ${CMAKE_CURRENT_LIST_DIR})
# Who makes the program and its copyright, as LICENSE states them (dist/windows/utilbd.nsi says
# the same of the installer).
set(UTILBD_COMPANY "The utilbd developers")
set(UTILBD_COPYRIGHT "Copyright (c) 2026 The utilbd developers. Licença MIT.")

function(utilbd_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "ICON" "FILE_DESCRIPTION;FILE_NAME" "" ${ARGN})
  if(NOT ARG_FILE_DESCRIPTION)
    message(FATAL_ERROR "utilbd_windows_resources(${target}): FILE_DESCRIPTION is missing")
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}.resources)
  set(UTILBD_FILE_NAME ${target}.exe)
  if(ARG_FILE_NAME)
    set(UTILBD_FILE_NAME ${ARG_FILE_NAME})
  endif()
  get_filename_component(UTILBD_EXECUTABLE ${UTILBD_FILE_NAME} NAME_WLE)
  set(UTILBD_FILE_DESCRIPTION ${ARG_FILE_DESCRIPTION})
  set(UTILBD_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
  set(UTILBD_MANIFEST ${folder}/${target}.manifest)
  configure_file(${utilbd_windows_resources_dir}/windows_executable.manifest.in ${UTILBD_MANIFEST}
                 @ONLY)
  set(depends ${UTILBD_MANIFEST})
  set(UTILBD_ICON_RESOURCE "")
  if(ARG_ICON)
    set(icon ${folder}/${target}.ico)
    utilbd_windows_icon(${icon})
    # Qt gives the class of its windows the icon of this name: each window has it from the start.
    set(UTILBD_ICON_RESOURCE "IDI_ICON1 ICON \"${icon}\"")
    list(APPEND depends ${icon})
    # The icon is made at build time: listed among the sources, its rule runs first.
    target_sources(${target} PRIVATE ${icon})
  endif()
  set(rc ${folder}/${target}.rc)
  configure_file(${utilbd_windows_resources_dir}/windows_executable.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${rc} ${PROJECT_SOURCE_DIR}/platform/os/windows_version_check.cpp)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/platform/os/windows_version_check.cpp
               TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS NOMINMAX UNICODE _UNICODE)
endfunction()

# The rule that makes the multi-size icon from the PNG renderings; 256 pixels stays PNG inside.
function(utilbd_windows_icon output)
  find_program(ICOTOOL icotool REQUIRED)
  set(icons ${PROJECT_SOURCE_DIR}/dist/icons)
  set(pngs)
  foreach(size 16 24 32 48 64 128)
    list(APPEND pngs ${icons}/utilbd-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${output}
                     COMMAND ${ICOTOOL} --create --output=${output} ${pngs}
                             --raw=${icons}/utilbd-256.png
                     DEPENDS ${pngs} ${icons}/utilbd-256.png
                     VERBATIM)
endfunction()
