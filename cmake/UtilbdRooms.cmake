# SPDX-License-Identifier: MIT
# Rooms that depend one way: utilbd_room_includes_only_below(room ABOVE other...) fails the build
# when a file of platform/local/<room>/ includes a header of a room above it (a folder of
# platform/local/) or a header at the top of platform/local/ named there. The check runs again
# when a file of the room changes.
function(utilbd_room_includes_only_below room)
  cmake_parse_arguments(ARG "" "" "ABOVE" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${room})
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
  list(JOIN ARG_ABOVE "," above)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${room}.rooms_checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOM=${room} -DFOLDER=${folder} -DABOVE=${above} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckRoomIncludes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckRoomIncludes.cmake
    COMMENT "Checking that ${room}/ includes nothing above it"
    VERBATIM)
  add_custom_target(utilbd_rooms_${room} ALL DEPENDS ${stamp})
endfunction()
