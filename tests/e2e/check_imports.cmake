# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.20)
# Fails when a program imports any DLL but Windows' own: the programs must run on a bare system.
# cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
# All are KnownDLLs, which Windows loads from its own folder only. ADVAPI32 is not among them: it
# came with libssp's seeding of the stack guard through CryptAcquireContext, which loaded the
# crypto DLLs by name at start-up, and the programs now seed their own. shell32 is not imported
# either: the programs load it by its full path in the system's folder for the known folders'
# names at start-up and let it go (platform/win/legacy_file_view.cpp).
set(windows_own GDI32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll USER32.dll)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} shows no imports at all")
endif()
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  if(NOT dll IN_LIST windows_own)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not part of Windows")
  endif()
  message(STATUS "${dll}")
endforeach()
