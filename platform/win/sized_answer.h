// SPDX-License-Identifier: MIT
#pragma once
// The Windows calls that write a text into a buffer of the size given and answer its length, or,
// the buffer being too short, the size they need (GetSystemDirectoryW, GetCurrentDirectoryW,
// GetLongPathNameW and their like).
#include "platform/win/windows_api.h"

#include <string>

namespace platform::win {

// The call's whole text, however long; "" when it fails. `call(into, size)` makes the call.
template <class Call>
std::wstring SizedAnswer(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return L"";
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length + 1);
  }
}

}  // namespace platform::win
