// SPDX-License-Identifier: MIT
#include "platform/win/system_library.h"

#include <string>

#include "platform/win/sized_answer.h"

namespace platform::win {

namespace {

HMODULE LoadFromSystemFolder(const wchar_t* name) {
  const std::wstring folder =
      SizedAnswer([](wchar_t* into, DWORD size) { return GetSystemDirectoryW(into, size); });
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + L"\\" + name;
  // With the altered search path, the DLL's own imports are looked for first in its folder, the
  // system folder, where a system DLL finds them all. Every Windows understands it, where
  // LOAD_LIBRARY_SEARCH_SYSTEM32 needs Windows 8 or the 2011 loader update.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

SystemLibrary::SystemLibrary(const wchar_t* name) : module_(LoadFromSystemFolder(name)) {}

SystemLibrary SystemLibrary::AlreadyLoaded(const wchar_t* name) {
  // A reference of its own, so that the DLL is let go as one loaded here would be.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(0, name, &module)) module = nullptr;
  return SystemLibrary(module);
}

}  // namespace platform::win
