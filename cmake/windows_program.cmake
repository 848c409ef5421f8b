# SPDX-License-Identifier: MIT
# One of the station's Windows programs: its executable with the resources Windows shows of it
# (manifest, icon drawn from the program's .icon source, version information).
#   station_windows_program(TARGET MAIN source.cpp NAME Vantic DESCRIPTION "..." ICON x.icon)
find_package(Perl REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/build_flags.cmake)

function(station_windows_program target)
  cmake_parse_arguments(arg "" "MAIN;NAME;DESCRIPTION;ICON" "" ${ARGN})
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${PERL_EXECUTABLE} ${STATION_ROOT}/tools/icon/make_icon.pl ${arg_ICON} ${icon}
    DEPENDS ${arg_ICON} ${STATION_ROOT}/tools/icon/make_icon.pl
    COMMENT "Drawing ${target}.ico"
    VERBATIM)
  set(STATION_PROGRAM_NAME ${arg_NAME})
  set(STATION_PROGRAM_FILE ${target}.exe)
  set(STATION_PROGRAM_DESCRIPTION ${arg_DESCRIPTION})
  set(STATION_PROGRAM_ICON_FILE ${icon})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${STATION_ROOT}/platform/win/program/program.rc.in ${script} @ONLY)
  # The resource compiler's inputs, which CMake does not find in the script by itself.
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${icon};${STATION_ROOT}/platform/win/program/program.manifest;${STATION_ROOT}/platform/win/program_resources.h")
  add_executable(${target} WIN32 ${arg_MAIN} ${script} ${icon})
  station_warnings(${target})
  # The linker's map names every archive member it took: the release's bill of materials is made
  # from it (tools/run/bill_of_materials.pl).
  target_link_options(${target} PRIVATE "-Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  station_record_flags(${target})
endfunction()
