# SPDX-License-Identifier: MIT
# One INTERFACE target carries the language standard, the warnings and the strict Qt defines;
# every target of the project links it.
option(UTILBD_WERROR "Treat warnings as errors" OFF)
option(UTILBD_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(utilbd_options INTERFACE)
target_compile_features(utilbd_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

if(MSVC)
  target_compile_options(utilbd_options INTERFACE /W4 /utf-8 /permissive-)
  if(UTILBD_WERROR)
    target_compile_options(utilbd_options INTERFACE /WX)
  endif()
else()
  target_compile_options(utilbd_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                                                  -Wnon-virtual-dtor -Wold-style-cast
                                                  -Woverloaded-virtual -Wconversion
                                                  -Wno-sign-conversion)
  if(UTILBD_WERROR)
    target_compile_options(utilbd_options INTERFACE -Werror)
  endif()
endif()

target_compile_definitions(utilbd_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS)

if(UTILBD_SANITIZE)
  target_compile_options(utilbd_options INTERFACE -fsanitize=address,undefined
                                                  -fno-sanitize-recover=undefined
                                                  -fno-omit-frame-pointer)
  target_link_options(utilbd_options INTERFACE -fsanitize=address,undefined)
endif()
