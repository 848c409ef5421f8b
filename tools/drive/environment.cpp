// SPDX-License-Identifier: MIT
#include "tools/drive/environment.h"

#include <windows.h>

#include <cwchar>

namespace drive {

std::wstring EnvironmentText(const wchar_t* name) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(name, text.data(), static_cast<DWORD>(text.size()));
    if (length < text.size()) {  // 0 when unset: the whole value fitted otherwise
      text.resize(length);
      return text;
    }
    text.resize(length);  // the size it asks for, its terminator counted
  }
}

long EnvironmentNumber(const wchar_t* name) {
  const std::wstring text = EnvironmentText(name);
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  return !text.empty() && *end == L'\0' && value > 0 ? value : 0;
}

}  // namespace drive
