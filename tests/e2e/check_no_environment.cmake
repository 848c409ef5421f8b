# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.20)
# Fails when a program could be steered through its environment: it imports none of the calls that
# read a variable, and carries no name of the station's own variables.
# cmake -DOBJDUMP=... -DPROGRAM=... -P check_no_environment.cmake
set(readers GetEnvironmentVariableA GetEnvironmentVariableW GetEnvironmentStringsA
            GetEnvironmentStringsW ExpandEnvironmentStringsA ExpandEnvironmentStringsW getenv
            _wgetenv getenv_s _wgetenv_s _dupenv_s _wdupenv_s)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${PROGRAM}")
endif()
foreach(reader IN LISTS readers)
  if(dump MATCHES "[ \t]${reader}\n")
    message(FATAL_ERROR "${PROGRAM} imports ${reader}")
  endif()
endforeach()
file(STRINGS ${PROGRAM} knobs REGEX "STATION_")
if(knobs)
  message(FATAL_ERROR "${PROGRAM} carries the names ${knobs}")
endif()
message(STATUS "${PROGRAM} reads no environment variable")
