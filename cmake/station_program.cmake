# SPDX-License-Identifier: MIT
# One of the two station programs: its portable core, a library of its window's logic over station/
# that the native tests use too, and on Windows the program itself, its entry point over the core.
#   station_program(vantic CORE vantic_core SOURCES ... MAIN vantic_main.cpp NAME Vantic
#                   DESCRIPTION "..." ICON vantic.icon)
function(station_program target)
  cmake_parse_arguments(arg "" "CORE;MAIN;NAME;DESCRIPTION;ICON" "SOURCES" ${ARGN})
  add_library(${arg_CORE} STATIC ${arg_SOURCES})
  station_warnings(${arg_CORE})
  target_link_libraries(${arg_CORE} PUBLIC station)
  if(WIN32 AND NOT STATION_PROGRAMS_ONLY)
    # The tests' tree takes the program from the programs' own tree (cmake/programs_tree.cmake).
    add_executable(${target} IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION ${STATION_PROGRAMS_TREE}/${target}/${target}.exe)
    add_dependencies(${target} station_programs)
  elseif(WIN32)
    station_windows_program(${target} MAIN ${arg_MAIN} NAME ${arg_NAME}
      DESCRIPTION "${arg_DESCRIPTION}" ICON ${CMAKE_CURRENT_SOURCE_DIR}/${arg_ICON})
    target_link_libraries(${target} PRIVATE ${arg_CORE} platform_win station_stack_guard)
  endif()
endfunction()
