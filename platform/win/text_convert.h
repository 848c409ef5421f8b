// SPDX-License-Identifier: MIT
#pragma once
// The core speaks UTF-8 in std::string; Windows speaks UTF-16.
#include <string>

namespace platform::win {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, std::size_t length);

}  // namespace platform::win
