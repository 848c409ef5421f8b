// SPDX-License-Identifier: MIT
#include "tools/drive/wine_path.h"

#include <windows.h>

#include <algorithm>

namespace drive {

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring HostPath(const std::wstring& path) {
  // "//server/share" is a network path in either world.
  const bool unix_absolute = path.size() > 1 && path[0] == L'/' && path[1] != L'/';
  if (!unix_absolute || !RunningUnderWine()) return path;
  std::wstring host = L"Z:" + path;
  std::replace(host.begin(), host.end(), L'/', L'\\');
  return host;
}

}  // namespace drive
