# SPDX-License-Identifier: MIT
# cmake -DGROFF=groff -DPAGE=page.1 -P CheckManPage.cmake: formats the page as man does, with
# every warning on, and fails on any warning or error, which groff alone only prints.
execute_process(COMMAND ${GROFF} -K utf8 -t -man -ww -z ${PAGE}
                RESULT_VARIABLE status
                ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}:\n${warnings}")
endif()
