// SPDX-License-Identifier: MIT
#include "tools/standin/registration.h"

#include <ole2.h>

#include "tools/standin/identity.h"

namespace standin {

namespace {

// Creates the key, or opens it when it exists, and overwrites its unnamed value. view picks the
// 64-bit or the 32-bit registry.
LSTATUS SetDefault(HKEY root, const std::wstring& path, const std::wstring& value, REGSAM view) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_SET_VALUE | view, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // REG_SZ data is sized in bytes with its terminating null: three characters give (3 + 1) * 2 =
  // 8.
  rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc;
}

// Links ProgID to CLSID and back, so a lookup works from either side. It stops at the first error
// and leaves the keys already written.
LSTATUS WriteView(const std::wstring& clsid, REGSAM view) {
  const std::wstring classes = L"Software\\Classes\\";
  const std::wstring prog_id = kProgId;
  LSTATUS rc = SetDefault(HKEY_LOCAL_MACHINE, classes + prog_id, kDisplayName, view);
  if (rc == ERROR_SUCCESS)
    rc = SetDefault(HKEY_LOCAL_MACHINE, classes + prog_id + L"\\CLSID", clsid, view);
  if (rc == ERROR_SUCCESS)
    rc = SetDefault(HKEY_LOCAL_MACHINE, classes + L"CLSID\\" + clsid, kDisplayName, view);
  if (rc == ERROR_SUCCESS)
    rc = SetDefault(HKEY_LOCAL_MACHINE, classes + L"CLSID\\" + clsid + L"\\ProgID", prog_id, view);
  return rc;
}

}  // namespace

std::wstring RegisterProgId() {
  // A GUID in braces takes 38 characters and a null, so 64 is ample.
  wchar_t clsid[64];
  StringFromGUID2(kStandinClsid, clsid, 64);
  const LSTATUS rc = WriteView(clsid, KEY_WOW64_64KEY);
  if (rc != ERROR_SUCCESS)
    return L"Cannot write HKLM\\Software\\Classes\\" + std::wstring(kProgId) + L" (error " +
           std::to_wstring(rc) + L")";
  // 32-bit clients look in their own view; a prefix without one is fine.
  WriteView(clsid, KEY_WOW64_32KEY);
  // The 32-bit result was dropped, so success speaks for the 64-bit view alone.
  return {};
}

}  // namespace standin
