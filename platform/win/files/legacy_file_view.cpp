// SPDX-License-Identifier: MIT
#include "platform/win/files/legacy_file_view.h"

#include <utility>
#include <vector>

#include "platform/virtual_store.h"
#include "platform/win/text_convert.h"
#include "platform/win/windows_api.h"

namespace platform::win {
namespace {

// The Windows calls that answer a length, too short a buffer or not: the text, "" on failure.
template <class Call>
std::string Answer(Call call) {
  std::vector<wchar_t> text(MAX_PATH);
  for (;;) {
    const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return "";
    if (length < text.size()) return Narrow(text.data(), length);
    text.resize(length + 1);
  }
}

std::string Variable(const wchar_t* name) {
  return Answer(
      [name](wchar_t* into, DWORD size) { return GetEnvironmentVariableW(name, into, size); });
}

// The folders from the environment and kernel32 alone: SHGetKnownFolderPath would bring shell32
// and what it loads into both programs for names the environment gives as well.
VirtualizedFolders SystemFolders() {
  const std::string windows =
      Answer([](wchar_t* into, DWORD size) { return GetSystemWindowsDirectoryW(into, size); });
  VirtualizedFolders folders;
  // A 32-bit program on 64-bit Windows is told the x86 folder as %ProgramFiles%, the other one
  // as %ProgramW6432%.
  folders.trees = {Variable(L"ProgramFiles"), Variable(L"ProgramFiles(x86)"),
                   Variable(L"ProgramW6432"), windows};
  folders.system_drive = windows.substr(0, 2);
  const std::string local = Variable(L"LOCALAPPDATA");
  if (!local.empty()) folders.virtual_store = local + "\\VirtualStore";
  return folders;
}

// The working directory as Windows stores it on disk: a launcher may have set it in short
// names (C:\PROGRA~2\...), which Windows' own view resolves.
std::string WorkingDirectory() {
  const std::wstring given =
      Widen(Answer([](wchar_t* into, DWORD size) { return GetCurrentDirectoryW(size, into); }));
  const std::string long_form = Answer(
      [&given](wchar_t* into, DWORD size) { return GetLongPathNameW(given.c_str(), into, size); });
  return long_form.empty() ? Narrow(given) : long_form;
}

}  // namespace

LegacyFileView LegacyFileView::OfWorkingDirectory() {
  return LegacyFileView(VirtualStoreFolder(WorkingDirectory(), SystemFolders()));
}

LegacyFileView::LegacyFileView(std::string store_folder) : store_folder_(std::move(store_folder)) {}

std::string LegacyFileView::PathFor(const std::string& name) const {
  if (store_folder_.empty()) return name;
  const std::string copy = store_folder_ + "\\" + name;
  const DWORD attributes = GetFileAttributesW(Widen(copy).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return name;
  return copy;
}

}  // namespace platform::win
