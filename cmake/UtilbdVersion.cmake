# SPDX-License-Identifier: MIT
# The project's version in one generated header, for every executable that reports it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/utilbd_version.h.in
               ${PROJECT_BINARY_DIR}/generated/utilbd_version.h @ONLY)
add_library(utilbd_version INTERFACE)
target_include_directories(utilbd_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
