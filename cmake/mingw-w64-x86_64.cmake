# SPDX-License-Identifier: MIT
# 64-bit Windows (x64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(STATION_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
