# SPDX-License-Identifier: MIT
# The release's version, from one place: the project's version, the number of commits as its
# fourth number (which tells apart builds between tags), and the commit. Sets
#   STATION_VERSION_TEXT    1.0.0+g1234abcd5678 (no +g... at a tag, ".dirty" after uncommitted
#                           changes), BUILDINFO.txt's version
#   STATION_VERSION_NUMBER  1.0.0.62 (1.0.0.62-dirty), the release's name and the version
#                           resource's strings
#   STATION_VERSION_COMMAS  1,0,0,62 for the version resource's numbers
#   STATION_VERSION_BUILD   62;  STATION_VERSION_COMMIT the commit, in full where git tells it
#   STATION_VERSION_DIRTY   1 for a tree with uncommitted changes, else 0
# and writes version.txt, build_number.txt and commit.txt in the build folder.
# -DSTATION_VERSION=..., -DSTATION_BUILD_NUMBER=... and -DSTATION_COMMIT=... give them instead,
# and are checked, not trusted: a tree without its full history (a shallow clone) must be given
# the version and the build number, as its count of commits would be too small; a tree without
# .git (an archive, a copy) the commit too; and where there is a .git, a commit given, in
# STATION_COMMIT or after the version's "+g", must be HEAD's.
set(STATION_VERSION "" CACHE STRING "the version text, when not taken from git")
set(STATION_BUILD_NUMBER "" CACHE STRING "the version's fourth number, when not taken from git")
set(STATION_COMMIT "" CACHE STRING "the commit, for a tree without .git")
find_package(Git QUIET)
set(has_git FALSE)
set(full_history FALSE)
set(head "")
if(GIT_FOUND AND EXISTS ${STATION_ROOT}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-parse HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(head MATCHES "^[0-9a-f]+$")
  set(has_git TRUE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-parse --is-shallow-repository
                  OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-list --count HEAD
                  OUTPUT_VARIABLE commits OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shallow STREQUAL "false" AND commits MATCHES "^[0-9]+$")
    set(full_history TRUE)
  endif()
endif()

# Every flag the tree needs and was not given, in one message.
set(missing "")
if(NOT full_history)
  if(STATION_VERSION STREQUAL "")
    string(APPEND missing " -DSTATION_VERSION=${PROJECT_VERSION}+gCOMMIT")
  endif()
  if(STATION_BUILD_NUMBER STREQUAL "")
    string(APPEND missing " -DSTATION_BUILD_NUMBER=N")
  endif()
endif()
if(NOT has_git AND STATION_COMMIT STREQUAL "")
  string(APPEND missing " -DSTATION_COMMIT=HASH")
endif()
if(missing)
  if(has_git)
    set(why "has not the project's full history (a shallow clone), so its commits cannot be "
            "counted for the version's fourth number. Fetch it (git fetch --unshallow), or give")
  else()
    set(why "has no .git (an archive or a copy), so neither the version's fourth number nor "
            "the commit can be read from its history. Give")
  endif()
  string(REPLACE ";" "" why "${why}")
  message(FATAL_ERROR "${STATION_ROOT} ${why}:${missing} (to ./run dist: --version, "
                      "--build-number, --commit).")
endif()

# The commit, and the one a given version names, must be the tree's.
string(LENGTH "${STATION_COMMIT}" given_length)
if(NOT STATION_COMMIT STREQUAL "" AND
   (NOT STATION_COMMIT MATCHES "^[0-9a-f]+$" OR given_length LESS 7 OR given_length GREATER 40))
  message(FATAL_ERROR "the commit \"${STATION_COMMIT}\" is not a commit's hash "
                      "(7 to 40 digits 0-9a-f)")
endif()
set(commit "${STATION_COMMIT}")
if(has_git)
  set(commit "${head}")
endif()
set(named "")
if(STATION_VERSION MATCHES "[+]g([0-9a-f]+)")
  set(named "${CMAKE_MATCH_1}")
endif()
foreach(given IN ITEMS "${STATION_COMMIT}" "${named}")
  if(given STREQUAL "")
    continue()
  endif()
  string(LENGTH "${given}" given_length)
  string(LENGTH "${commit}" commit_length)
  if(given_length LESS commit_length)
    string(SUBSTRING "${commit}" 0 ${given_length} shared)
    set(other "${given}")
  else()
    string(SUBSTRING "${given}" 0 ${commit_length} shared)
    set(other "${commit}")
  endif()
  if(NOT shared STREQUAL other)
    if(has_git)
      message(FATAL_ERROR "the commit ${given} given for the version is not the tree's HEAD, "
                          "${commit}: a release names the commit it is built from")
    else()
      message(FATAL_ERROR "the version \"${STATION_VERSION}\" names the commit ${named}, "
                          "-DSTATION_COMMIT another, ${STATION_COMMIT}")
    endif()
  endif()
endforeach()

set(build_number 0)
if(full_history)
  set(build_number ${commits})
endif()
if(NOT STATION_BUILD_NUMBER STREQUAL "")
  if(NOT STATION_BUILD_NUMBER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the build number \"${STATION_BUILD_NUMBER}\" is not a number")
  endif()
  set(build_number ${STATION_BUILD_NUMBER})
endif()
if(build_number GREATER 65535)
  message(FATAL_ERROR "the build number ${build_number} does not fit the version resource")
endif()

set(STATION_VERSION_TEXT ${PROJECT_VERSION})
set(dirty 0)
if(has_git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} status --porcelain
                          --untracked-files=no
                  OUTPUT_VARIABLE changes ERROR_QUIET)
  if(changes)
    set(dirty 1)
  endif()
endif()
if(STATION_VERSION)
  # The file version is the project's; a text naming another would disagree with it.
  string(REGEX REPLACE "[+].*" "" given_base "${STATION_VERSION}")
  if(NOT given_base STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "the version \"${STATION_VERSION}\" is not the project's "
                        "${PROJECT_VERSION} (optionally followed by +text)")
  endif()
  set(STATION_VERSION_TEXT ${STATION_VERSION})
  if(STATION_VERSION MATCHES "[.]dirty$")
    set(dirty 1)
  endif()
elseif(has_git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} describe --tags --exact-match
                  RESULT_VARIABLE at_tag OUTPUT_QUIET ERROR_QUIET)
  if(NOT at_tag EQUAL 0)
    string(SUBSTRING "${head}" 0 12 short)
    string(APPEND STATION_VERSION_TEXT "+g${short}")
    if(dirty)
      string(APPEND STATION_VERSION_TEXT ".dirty")
    endif()
  endif()
endif()
if(has_git)
  # A new commit or checkout configures again, so the version follows the tree.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-parse --absolute-git-dir
                  OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_dir AND EXISTS ${git_dir}/logs/HEAD)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${git_dir}/logs/HEAD)
  endif()
endif()
set(STATION_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${build_number}")
set(STATION_VERSION_NUMBER "${PROJECT_VERSION}.${build_number}")
if(dirty)
  string(APPEND STATION_VERSION_NUMBER "-dirty")
endif()
set(STATION_VERSION_BUILD ${build_number})
set(STATION_VERSION_COMMIT ${commit})
set(STATION_VERSION_DIRTY ${dirty})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version.txt CONTENT "${STATION_VERSION_TEXT}\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/build_number.txt CONTENT "${build_number}\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/commit.txt CONTENT "${commit}\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version_number.txt CONTENT "${STATION_VERSION_NUMBER}\n")
