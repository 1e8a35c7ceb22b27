# SPDX-License-Identifier: MIT
# cmake "-DSHIPPED=a;b" -DTEST_BUILD=c -P no_stop_points.cmake: fails when a shipped executable
# holds the names of the stop points' variables, or when the test build does not.
set(names "UTILBD_(STOP|FREEZE)_AT")
file(STRINGS "${TEST_BUILD}" found REGEX "${names}")
if(NOT found)
  message(FATAL_ERROR "the test build ${TEST_BUILD} holds no stop points: the check finds nothing")
endif()
foreach(executable IN LISTS SHIPPED)
  file(STRINGS "${executable}" found REGEX "${names}")
  if(found)
    message(FATAL_ERROR "${executable} ships stop points: ${found}")
  endif()
endforeach()
message(STATUS "no stop points in: ${SHIPPED}")
