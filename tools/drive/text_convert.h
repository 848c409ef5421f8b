// SPDX-License-Identifier: MIT
#pragma once
// UTF-8, as the drivers and the journal speak it, to and from Windows' UTF-16.
//
// The programs convert with platform/win's routines; the driver keeps its own, so that a mistake
// there shows as a wrong caption or box text instead of being matched by the same mistake here.
#include <string>

namespace drive {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, std::size_t length);

}  // namespace drive
