# SPDX-License-Identifier: MIT
# What every build of the station's code shares, the main one and the separate fuzz and bench
# projects alike: the language level, the build type, where the sources are, and our warnings.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

get_filename_component(STATION_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# Warnings are errors in our own code; third-party code keeps its own flags.
function(station_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The x86 programs do their double arithmetic in SSE2, as the x64 ones do: on the x87 unit a sum
# is rounded once in 80 bits and can push a frequency one unit in the last place apart.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
