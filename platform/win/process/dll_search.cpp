// SPDX-License-Identifier: MIT
#include "platform/win/process/dll_search.h"

#include "platform/win/system_library.h"

namespace platform::win {

void KeepDllSearchToSystemFolder() {
  // Looked up, not imported: a static import would stop the programs from starting on Windows
  // that lacks it.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  constexpr DWORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  const SystemLibrary kernel32 = SystemLibrary::AlreadyLoaded(L"kernel32.dll");
  const auto set_default =
      kernel32.Find<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
  if (set_default != nullptr && set_default(kSearchSystem32)) return;
  SetDllDirectoryW(L"");
}

}  // namespace platform::win
