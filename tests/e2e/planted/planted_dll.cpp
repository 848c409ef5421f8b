// SPDX-License-Identifier: MIT
// A stranger's DLL planted in the station's folder under the name of one Windows loads. Loading it
// leaves a marker beside it: its own path with ".loaded".
//
// It has no C runtime, no stack protector and imports kernel32 alone, and DllMain is its entry:
// a planted DLL that brings a runtime of its own deadlocks Wine's loader when it stands in for
// a DLL the system loads while the process starts (bcrypt, crypt32), and would then show as
// never loaded exactly where it matters.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH + 16];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  lstrcatW(path, L".loaded");
  const HANDLE marker =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return TRUE;
}
