# SPDX-License-Identifier: MIT
# cmake -DROOM=storage -DFOLDER=... -DABOVE=engine,client -DSTAMP=... -P CheckRoomIncludes.cmake
string(REPLACE "," "|" above "${ABOVE}")
# A room above, or a file at the top of platform/local/ (the program's adapter).
set(forbidden "^[ \t]*#[ \t]*include[ \t]*\"platform/local/((${above})/|[^/\"]+\")")
file(GLOB files ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "${forbidden}")
  foreach(line IN LISTS lines)
    string(APPEND faults "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${ROOM}/ is below ${ABOVE} and may not include them:${faults}")
endif()
file(TOUCH ${STAMP})
