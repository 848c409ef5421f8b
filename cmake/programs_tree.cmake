# SPDX-License-Identifier: MIT
# Vantic and Ostrel for the tree of the Windows tests and tools: built in programs/ under it, a
# tree of the same sources with the win32-thread compilers (cmake/mingw-w64-*-programs.cmake),
# so that the programs tested are the ones released, with no thread library in them, while the
# tests and the stand-in keep the posix compilers' std::thread. station_program() names the
# results as the imported targets vantic and ostrel.
include(ExternalProject)
set(STATION_PROGRAMS_TREE ${CMAKE_BINARY_DIR}/programs)
string(REGEX REPLACE "-.*" "" station_processor "${STATION_MINGW_TRIPLE}")
ExternalProject_Add(station_programs
  SOURCE_DIR ${STATION_ROOT}
  BINARY_DIR ${STATION_PROGRAMS_TREE}
  PREFIX ${CMAKE_BINARY_DIR}/programs-stamp
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${STATION_ROOT}/cmake/mingw-w64-${station_processor}-programs.cmake
  CMAKE_CACHE_ARGS -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
                   -DSTATION_VERSION:STRING=${STATION_VERSION}
                   -DSTATION_BUILD_NUMBER:STRING=${STATION_BUILD_NUMBER}
                   -DSTATION_COMMIT:STRING=${STATION_COMMIT}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${STATION_PROGRAMS_TREE}/vantic/vantic.exe
                   ${STATION_PROGRAMS_TREE}/ostrel/ostrel.exe)
