// SPDX-License-Identifier: MIT
#include "platform/win/system_text.h"

#include "platform/win/windows_api.h"

#include <cstdio>

#include "platform/win/text_convert.h"

namespace platform::win {

namespace {

std::string CodeText(const char* word, unsigned long code) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s 0x%08lX", word, code);
  return buffer;
}

}  // namespace

std::string SystemWords(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  return Narrow(text);
}

std::string SystemText(unsigned long code) {
  const std::string text = SystemWords(code);
  if (text.empty()) return "the system has no description for " + ErrorCodeText(code);
  return text;
}

std::string ErrorCodeText(unsigned long code) { return CodeText("error", code); }

std::string SystemTextAndCode(unsigned long code) {
  const std::string text = SystemWords(code);
  if (text.empty()) return CodeText("Error", code);
  return text + " (" + ErrorCodeText(code) + ")";
}

}  // namespace platform::win
