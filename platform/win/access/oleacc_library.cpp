// SPDX-License-Identifier: MIT
#include "platform/win/access/oleacc_library.h"

#include <string>

namespace platform::win {

namespace {

// By full path from the system folder, so that no oleacc.dll in the station's folder (or on the
// search path) is ever loaded in its place. The altered search path makes its own imports come
// from that folder as well.
HMODULE LoadFromSystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\oleacc.dll";
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <class Function>
bool Find(HMODULE module, const char* name, Function& function) {
  // GetProcAddress answers a generic FARPROC; the cast through void* keeps -Wcast-function-type
  // quiet about the signature we know it has.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

const OleaccLibrary* Load() {
  static OleaccLibrary library{};
  HMODULE module = LoadFromSystemFolder();
  if (module == nullptr) return nullptr;
  if (!Find(module, "CreateStdAccessibleObject", library.create_std_accessible_object) ||
      !Find(module, "LresultFromObject", library.lresult_from_object)) {
    FreeLibrary(module);
    return nullptr;
  }
  return &library;  // kept loaded for the life of the process
}

}  // namespace

const OleaccLibrary* Oleacc() {
  static const OleaccLibrary* const library = Load();
  return library;
}

}  // namespace platform::win
