// SPDX-License-Identifier: MIT
#include "platform/win/process/dll_search.h"

#include "platform/win/windows_api.h"

namespace platform::win {

void KeepDllSearchToSystemFolder() {
  // Looked up, not imported: a static import would stop the programs from starting on Windows
  // that lacks it.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  constexpr DWORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
  if (set_default != nullptr && set_default(kSearchSystem32)) return;
  SetDllDirectoryW(L"");
}

}  // namespace platform::win
