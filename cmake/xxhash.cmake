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
# own code keeps its own warnings: a system include here) and, on x86, the digest's loop built
# for AVX2 beside the baseline one, chosen at run time (feed/tail_digest_avx2.cpp).
function(station_use_xxhash target)
  target_include_directories(${target} SYSTEM PRIVATE ${STATION_XXHASH_INCLUDE})
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|x86_64|AMD64|i[3-6]86)$")
    set(avx2 ${STATION_ROOT}/feed/tail_digest_avx2.cpp)
    target_sources(${target} PRIVATE ${avx2})
    set_source_files_properties(${avx2} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-mavx2;-O3")
    target_compile_definitions(${target} PRIVATE STATION_DIGEST_AVX2)
  endif()
endfunction()
