# SPDX-License-Identifier: MIT
# The flags a program is compiled and linked with, for BUILDINFO.txt: written at generation to
# flags-TARGET.txt in the build folder, a "compile:" and a "link:" line, as the build passes them
# less the include folders and the files. The build and source folders stand in them as they
# are; the release names them.
#   station_record_flags(TARGET)
function(station_record_flags target)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  set(language "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(options "$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>")
  set(standard "${CMAKE_CXX${CMAKE_CXX_STANDARD}_STANDARD_COMPILE_OPTION}")
  if(CMAKE_CXX_EXTENSIONS)
    set(standard "${CMAKE_CXX${CMAKE_CXX_STANDARD}_EXTENSION_COMPILE_OPTION}")
  endif()
  set(window "")
  get_target_property(win32 ${target} WIN32_EXECUTABLE)
  if(win32)
    set(window "${CMAKE_CXX_CREATE_WIN32_EXE}")
  endif()
  set(compile "${language} $<$<BOOL:${definitions}>:-D$<JOIN:${definitions}, -D>> $<JOIN:${options}, > ${standard}")
  set(link "${language} ${window} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}} $<JOIN:$<TARGET_PROPERTY:${target},LINK_OPTIONS>, >")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/flags-${target}.txt
       CONTENT "compile: ${compile}\nlink: ${link}\n")
endfunction()
