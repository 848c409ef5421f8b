// SPDX-License-Identifier: MIT
#include "tools/drive/environment.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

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

namespace {

bool NamesVariable(const std::wstring& entry, const wchar_t* name) {
  const std::size_t length = std::wcslen(name);
  if (entry.size() <= length || entry[length] != L'=') return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::towupper(entry[i]) != std::towupper(name[i])) return false;
  }
  return true;
}

}  // namespace

std::wstring EnvironmentWithout(std::initializer_list<const wchar_t*> names) {
  wchar_t* const strings = GetEnvironmentStringsW();
  std::wstring block;
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    bool dropped = false;
    for (const wchar_t* name : names) dropped |= NamesVariable(text, name);
    if (!dropped) block += text + L'\0';
  }
  if (strings != nullptr) FreeEnvironmentStringsW(strings);
  block += L'\0';
  return block;
}

}  // namespace drive
