# SPDX-License-Identifier: MIT
# Cross build for Windows with Debian's mingw-w64 compilers; the including toolchain file sets
# STATION_MINGW_TRIPLE (x86_64-w64-mingw32 or i686-w64-mingw32), the processor and
# STATION_MINGW_THREADS: posix (the default) for the tests, the stand-in and the tools, whose
# libstdc++ has std::thread but links libwinpthread into every program; win32 for Vantic and
# Ostrel, one-thread programs whose libstdc++ then takes Windows' own primitives.
if(NOT STATION_MINGW_THREADS)
  set(STATION_MINGW_THREADS posix)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${STATION_MINGW_TRIPLE}-gcc-${STATION_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${STATION_MINGW_TRIPLE}-g++-${STATION_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${STATION_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${STATION_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# ctest runs the Windows test programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
