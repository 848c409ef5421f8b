// The class identity the stand-in announces, and its registry entries.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// {6F1C2B84-3D5E-4A7B-9C20-5E1D8A4F7B31}
inline constexpr GUID kStandinClsid = {
    0x6f1c2b84, 0x3d5e, 0x4a7b, {0x9c, 0x20, 0x5e, 0x1d, 0x8a, 0x4f, 0x7b, 0x31}};
// The tools' one spelling of the logger's identifier: the drivers find the stand-in by it. The
// programs keep their own (feed/logger_link.h), so that a slip on either side fails the tests
// instead of agreeing with itself.
inline constexpr wchar_t kProgId[] = L"writelog.document";
inline constexpr wchar_t kDisplayName[] = L"Logger stand-in";

// Writes the ProgID and CLSID keys under HKLM\Software\Classes (Wine does not
// merge per-user classes into HKCR). Returns an error text, empty on success.
std::wstring RegisterProgId();

}  // namespace standin
