// SPDX-License-Identifier: MIT
#pragma once
// Who the stand-in says it is: the class identity it announces in the running object table and
// the registry, and the logger identifier the drivers find it by. The server, the driving library
// and the bench floor include this; it includes nothing of theirs.
#include <windows.h>

namespace standin {

// {6F1C2B84-3D5E-4A7B-9C20-5E1D8A4F7B31}
inline constexpr GUID kStandinClsid = {
    0x6f1c2b84, 0x3d5e, 0x4a7b, {0x9c, 0x20, 0x5e, 0x1d, 0x8a, 0x4f, 0x7b, 0x31}};
// The tools' one spelling of the logger's identifier: the drivers find the stand-in by it. The
// programs keep their own (station/logger_link.h), so that a slip on either side fails the tests
// instead of agreeing with itself.
inline constexpr wchar_t kProgId[] = L"writelog.document";
// The name the registry shows, and the source of every error the stand-in raises.
inline constexpr wchar_t kDisplayName[] = L"Logger stand-in";

}  // namespace standin
