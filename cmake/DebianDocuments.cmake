# SPDX-License-Identifier: MIT
# The documents a Debian package keeps in /usr/share/doc/PACKAGE: the copyright file in the
# machine-readable format, made from the project's licence, and the changelog, whose latest
# entry must name the project's version.

# Writes the copyright file for `license_file` (the MIT licence) into `output`.
function(utilbd_debian_copyright license_file output)
  file(STRINGS ${license_file} lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endforeach()
  file(STRINGS ${license_file} holder REGEX "^Copyright ")
  string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" holder "${holder}")
  file(WRITE ${output}
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: utilbd\n"
       "\n"
       "Files: *\n"
       "Copyright: ${holder}\n"
       "License: MIT\n"
       "\n"
       "License: MIT\n"
       "${text}")
endfunction()

# Fails the configuration when the changelog's latest entry is not for `version`.
function(utilbd_check_changelog changelog version)
  file(STRINGS ${changelog} first LIMIT_COUNT 1)
  if(NOT first MATCHES "^utilbd \\(([^)]+)\\) ")
    message(FATAL_ERROR "${changelog}: the first line names no version")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR
            "${changelog}: the latest entry is ${CMAKE_MATCH_1}, the project is ${version}")
  endif()
endfunction()
