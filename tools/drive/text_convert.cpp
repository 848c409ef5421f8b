// SPDX-License-Identifier: MIT
#include "tools/drive/text_convert.h"

#include <windows.h>

namespace drive {

// The driver's texts are window texts, journal lines and paths: far below INT_MAX characters.

std::wstring Widen(const std::string& utf8) {
  const int in_length = static_cast<int>(utf8.size());
  std::wstring out(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_length, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_length, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string Narrow(const wchar_t* utf16, std::size_t length) {
  const int in_length = static_cast<int>(length);
  std::string out(WideCharToMultiByte(CP_UTF8, 0, utf16, in_length, nullptr, 0, nullptr, nullptr),
                  '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, in_length, out.data(), static_cast<int>(out.size()),
                      nullptr, nullptr);
  return out;
}

std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }

}  // namespace drive
