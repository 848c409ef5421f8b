// SPDX-License-Identifier: MIT
#pragma once
// A DLL of Windows' own, taken from the system folder by its full path, and its functions found
// by name. The programs import only what every Windows they run on has; what they use beyond that
// (shell32's known folders, oleacc for screen readers, a newer kernel32 call) is found here, so
// that a DLL planted in the station's folder under a system DLL's name is never the one loaded.
#include "platform/win/scoped_win.h"

namespace platform::win {

class SystemLibrary {
 public:
  // Loads `name` (L"shell32.dll") from the system folder by its full path; what it imports is
  // looked for in that folder first. Let go when this ends.
  explicit SystemLibrary(const wchar_t* name);
  // A DLL every process has loaded from its start (kernel32.dll): looked up, never loaded.
  static SystemLibrary AlreadyLoaded(const wchar_t* name);

  // False when the DLL could not be had.
  explicit operator bool() const { return static_cast<bool>(module_); }

  // The exported function `name`, as the type the caller knows it has; nullptr when the DLL or
  // the function is missing.
  template <class Function>
  Function Find(const char* name) const {
    if (!module_) return nullptr;
    // GetProcAddress answers a generic FARPROC; the cast through void* keeps
    // -Wcast-function-type quiet about the signature we know it has.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), name)));
  }

  // Keeps the DLL loaded for the rest of the process, for the functions found in it that outlive
  // this object; Find answers nothing from then on.
  void KeepLoaded() { module_.Abandon(); }

 private:
  explicit SystemLibrary(HMODULE module) : module_(module) {}

  ScopedModule module_;  // one reference of the DLL's, taken here
};

}  // namespace platform::win
