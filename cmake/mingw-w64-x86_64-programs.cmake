# SPDX-License-Identifier: MIT
# Vantic and Ostrel for 64-bit Windows (x64): the win32-thread compilers, so that no thread
# library is linked into them.
set(STATION_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
