#include "platform/win/system_text.h"

#include "platform/win/windows_api.h"

#include <cstdio>

#include "platform/win/text_convert.h"

namespace platform::win {

std::string SystemText(unsigned long code) {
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
  if (text.empty()) return "the system has no description for " + ErrorCodeText(code);
  return Narrow(text);
}

std::string ErrorCodeText(unsigned long code) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "error 0x%08lX", code);
  return buffer;
}

}  // namespace platform::win
