# SPDX-License-Identifier: MIT
# utilbd_add_test(NAME SOURCES src... LIBS lib... [LABELS label...] [ENVIRONMENT VAR=value...]
#                 [RESOURCE_LOCK name] [LAUNCHER command...])
# Builds one GoogleTest executable and registers its cases with CTest (the whole executable as
# one test when cross-compiled). Every test runs offscreen,
# with QStandardPaths' test mode set by the test main and a HOME of its executable's own. Cases
# that share state outside their process (a settings file, the keyring) name one RESOURCE_LOCK,
# so CTest never runs two of them at once. A LAUNCHER runs before each case (and the listing of
# the cases) with the test's command line as its arguments; of several, each runs the next.
find_package(GTest REQUIRED)
include(GoogleTest)

function(utilbd_add_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT;LAUNCHER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A cross-built test keeps its emulator; the launchers serve this system's own services.
  if(ARG_LAUNCHER AND NOT CMAKE_CROSSCOMPILING)
    # gtest_discover_tests puts the target's emulator before every command, cross-built or not.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  target_link_libraries(${name} PRIVATE utilbd_options ${ARG_LIBS} GTest::gtest GTest::gmock)
  set(test_home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
  file(MAKE_DIRECTORY ${test_home})
  set(properties LABELS "${ARG_LABELS}" TIMEOUT 120)
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  set(environment QT_QPA_PLATFORM=offscreen HOME=${test_home} XDG_CONFIG_HOME=${test_home}/.config
                  XDG_DATA_HOME=${test_home}/.local/share ${ARG_ENVIRONMENT})
  if(CMAKE_CROSSCOMPILING)
    # Each start of a cross-built executable costs seconds under its emulator, so one CTest test
    # runs all the cases of one executable.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT 600 ENVIRONMENT "${environment}")
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    TEST_LIST ${name}_cases
    PROPERTIES ${properties})
  # gtest_discover_tests splits a list-valued property at its semicolons, so the environment is
  # set by a script CTest reads after the discovered cases.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
       "if(${name}_cases)\n  set_tests_properties(\${${name}_cases} PROPERTIES ENVIRONMENT [==[${environment}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
