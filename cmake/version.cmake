# SPDX-License-Identifier: MIT
# The release's version, from one place: the project's version, and the commit when the tree is
# not exactly at a tag (1.0.0+g1234abcd5678, with ".dirty" when it holds uncommitted changes).
# Sets STATION_VERSION_TEXT and STATION_VERSION_COMMAS (1,0,0,BUILD for the version resource,
# BUILD the number of commits, which tells apart builds between tags), and writes the text to
# version.txt and BUILD to build_number.txt in the build folder. -DSTATION_VERSION=... and
# -DSTATION_BUILD_NUMBER=... give them instead. A tree without its full history (a shallow clone,
# an exported archive, a copy without .git) must be given both: its count of commits would be
# too small, and the version would read as a tag's, so it stops rather than guess.
set(STATION_VERSION "" CACHE STRING "the version text, when not taken from git")
set(STATION_BUILD_NUMBER "" CACHE STRING "the version's fourth number, when not taken from git")
find_package(Git QUIET)
set(STATION_VERSION_TEXT ${PROJECT_VERSION})
set(full_history FALSE)
if(GIT_FOUND AND EXISTS ${STATION_ROOT}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-parse --is-shallow-repository
                  OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-list --count HEAD
                  OUTPUT_VARIABLE commits OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shallow STREQUAL "false" AND commits MATCHES "^[0-9]+$")
    set(full_history TRUE)
  endif()
endif()
if(NOT full_history AND (STATION_VERSION STREQUAL "" OR STATION_BUILD_NUMBER STREQUAL ""))
  message(FATAL_ERROR
    "${STATION_ROOT} has not the project's full history (a shallow clone, an archive or a copy "
    "without .git), so its commits cannot be counted for the version's fourth number. Fetch the "
    "whole history (git fetch --unshallow), or give the version and the build number: "
    "-DSTATION_VERSION=${PROJECT_VERSION}+gCOMMIT -DSTATION_BUILD_NUMBER=N to cmake, "
    "or ./run dist --version ${PROJECT_VERSION}+gCOMMIT --build-number N.")
endif()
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
if(STATION_VERSION)
  # The file version is the project's; a text naming another would disagree with it.
  string(REGEX REPLACE "[+].*" "" given_base "${STATION_VERSION}")
  if(NOT given_base STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "the version \"${STATION_VERSION}\" is not the project's "
                        "${PROJECT_VERSION} (optionally followed by +text)")
  endif()
  set(STATION_VERSION_TEXT ${STATION_VERSION})
elseif(GIT_FOUND AND EXISTS ${STATION_ROOT}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} describe --tags --exact-match
                  RESULT_VARIABLE at_tag OUTPUT_QUIET ERROR_QUIET)
  if(NOT at_tag EQUAL 0)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commit)
      string(APPEND STATION_VERSION_TEXT "+g${commit}")
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STATION_ROOT} status --porcelain
                              --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND STATION_VERSION_TEXT ".dirty")
      endif()
    endif()
  endif()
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
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version.txt CONTENT "${STATION_VERSION_TEXT}\n")
set(STATION_VERSION_BUILD ${build_number})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/build_number.txt CONTENT "${build_number}\n")
