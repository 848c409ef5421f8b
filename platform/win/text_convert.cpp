// SPDX-License-Identifier: MIT
#include "platform/win/text_convert.h"

#include "platform/win/windows_api.h"

#include <climits>
#include <stdexcept>

namespace platform::win {

namespace {

int CheckedLength(std::size_t length) {
  if (length > static_cast<std::size_t>(INT_MAX))
    throw std::length_error("text too long to convert");
  return static_cast<int>(length);
}

}  // namespace

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int in_length = CheckedLength(utf8.size());
  // Invalid sequences become U+FFFD rather than failing: the text is only ever shown.
  const int out_length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(out_length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_length, out.data(), out_length);
  return out;
}

std::string Narrow(const wchar_t* utf16, std::size_t length) {
  if (length == 0) return {};
  const int in_length = CheckedLength(length);
  const int out_length =
      WideCharToMultiByte(CP_UTF8, 0, utf16, in_length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(out_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, in_length, out.data(), out_length, nullptr, nullptr);
  return out;
}

std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }

}  // namespace platform::win
