# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.20)
# Fails when a program imports any DLL but Windows' own: the programs must run on a bare system;
# or any function a one-thread program that only reads a file and drives the logger has no use
# for, and that a reviewer would rightly ask about: another thread's context, suspending or
# resuming one, starting one, the system's clock, the processor affinity, another process's
# handles (what libwinpthread brings in; the programs are built without it).
# cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
# All are KnownDLLs, which Windows loads from its own folder only. ADVAPI32 is not among them: it
# came with libssp's seeding of the stack guard through CryptAcquireContext, which loaded the
# crypto DLLs by name at start-up, and the programs now seed their own. shell32 is not imported
# either: the programs load it by its full path in the system's folder for the known folders'
# names at start-up and let it go (platform/win/legacy_file_view.cpp).
set(windows_own GDI32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll USER32.dll)
set(unwanted GetThreadContext SetThreadContext SuspendThread ResumeThread CreateThread
    CreateRemoteThread _beginthread _beginthreadex SetSystemTime SetLocalTime
    SetSystemTimeAdjustment GetProcessAffinityMask SetProcessAffinityMask SetThreadAffinityMask
    DuplicateHandle OpenProcess OpenThread)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} shows no imports at all")
endif()
# objdump lists each imported function under its DLL as "<address> <hint> <name>".
string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_][A-Za-z0-9_]*" functions "${dump}")
if(NOT functions)
  message(FATAL_ERROR "${PROGRAM} shows no imported functions")
endif()
foreach(function IN LISTS functions)
  string(REGEX REPLACE ".* " "" function "${function}")
  if(function IN_LIST unwanted)
    message(FATAL_ERROR "${PROGRAM} imports ${function}, which it has no use for (a thread "
                        "library linked in?)")
  endif()
endforeach()
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  if(NOT dll IN_LIST windows_own)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not part of Windows")
  endif()
  message(STATUS "${dll}")
endforeach()
