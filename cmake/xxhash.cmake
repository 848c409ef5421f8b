# SPDX-License-Identifier: MIT
# xxHash, used header-only: Debian's libxxhash-dev installs xxhash.h in /usr/include, which the
# mingw-w64 compilers do not search, and must not (its other headers are the Linux C library's).
# So the one header is copied into the build tree at configure time, and its folder alone is put
# on the include path of the targets that ask for it.
find_path(STATION_XXHASH_DIR xxhash.h
  PATHS /usr/include
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT STATION_XXHASH_DIR)
  message(FATAL_ERROR "xxhash.h not found in /usr/include: install Debian's libxxhash-dev")
endif()
set(STATION_XXHASH_INCLUDE ${CMAKE_BINARY_DIR}/third_party/xxhash)
configure_file(${STATION_XXHASH_DIR}/xxhash.h ${STATION_XXHASH_INCLUDE}/xxhash.h COPYONLY)

# The digest of feed/ for a target that compiles feed/tail_digest.cpp: the header's folder (its
# own code keeps its own warnings: a system include here).
function(station_use_xxhash target)
  target_include_directories(${target} SYSTEM PRIVATE ${STATION_XXHASH_INCLUDE})
endfunction()
