// SPDX-License-Identifier: MIT
#include "platform/win/files/legacy_file_view.h"

#include <objbase.h>

#include <utility>

#include "platform/virtual_store.h"
#include "platform/win/sized_answer.h"
#include "platform/win/system_library.h"
#include "platform/win/text_convert.h"
#include "platform/win/windows_api.h"
#include "platform/written_last.h"

namespace platform::win {
namespace {

// The known folders' IDs, spelled here: libuuid's would bring the shell's headers along.
constexpr GUID kProgramFiles = {
    0x905e63b6, 0xc1bf, 0x494e, {0xb2, 0x9c, 0x65, 0xb7, 0x32, 0xd3, 0xd2, 0x1a}};
constexpr GUID kProgramFilesX86 = {
    0x7c5a40ef, 0xa0fb, 0x4bfc, {0x87, 0x4a, 0xc0, 0xf2, 0xe0, 0xb9, 0xfa, 0x8e}};
constexpr GUID kProgramFilesX64 = {
    0x6d809377, 0x6af0, 0x444b, {0x89, 0x57, 0xa3, 0x77, 0x3f, 0x02, 0x20, 0x0e}};
constexpr GUID kProgramData = {
    0x62ab5d82, 0xfdc1, 0x4dc3, {0xa9, 0xdd, 0x07, 0x0d, 0x1d, 0x49, 0x5d, 0x97}};
constexpr GUID kLocalAppData = {
    0xf1b32785, 0x6fba, 0x4fcf, {0x9d, 0x55, 0x7b, 0x8e, 0x7f, 0x15, 0x70, 0x91}};

// A call's text (platform/win/sized_answer.h) in UTF-8, as the folders are compared.
template <class Call>
std::string Answer(Call call) {
  return Narrow(SizedAnswer(call));
}

class KnownFolders {
 public:
  // The folder's path, "" when the system does not name it (ProgramFilesX64 in a 32-bit
  // program, for one).
  std::string Path(const GUID& id) const {
    if (!get_path_) return "";
    wchar_t* path = nullptr;
    std::string result;
    if (SUCCEEDED(get_path_(id, 0, nullptr, &path)) && path) result = Narrow(std::wstring(path));
    CoTaskMemFree(path);  // the call's own, even on failure
    return result;
  }

 private:
  using GetPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
  SystemLibrary shell32_{L"shell32.dll"};
  GetPath get_path_ = shell32_.Find<GetPath>("SHGetKnownFolderPath");
};

// The 64-bit Program Files, which the known folders do not name to a 32-bit program on 64-bit
// Windows: the folder's name as the registry's 64-bit view keeps it, where the known folder
// comes from (on 32-bit Windows the one Program Files again).
std::string ProgramFiles64FromRegistry() {
  using GetValue =
      LONG(WINAPI*)(HKEY, const wchar_t*, const wchar_t*, DWORD, DWORD*, void*, DWORD*);
  constexpr DWORD kStringIn64BitView = 0x00000002 | 0x00010000;  // RRF_RT_REG_SZ, WOW6464KEY
  const SystemLibrary advapi32(L"advapi32.dll");
  const auto get_value = advapi32.Find<GetValue>("RegGetValueW");
  if (!get_value) return "";
  wchar_t text[MAX_PATH];
  DWORD size = sizeof text;
  if (get_value(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                L"ProgramFilesDir", kStringIn64BitView, nullptr, text, &size) != ERROR_SUCCESS ||
      size < sizeof(wchar_t)) {
    return "";
  }
  return Narrow(text, size / sizeof(wchar_t) - 1);  // without its terminator
}

VirtualizedFolders SystemFolders() {
  const KnownFolders known;
  const std::string windows =
      Answer([](wchar_t* into, DWORD size) { return GetSystemWindowsDirectoryW(into, size); });
  std::string program_files_64 = known.Path(kProgramFilesX64);
  if (program_files_64.empty()) program_files_64 = ProgramFiles64FromRegistry();
  VirtualizedFolders folders;
  // A 32-bit program on 64-bit Windows is told the x86 folder as ProgramFiles.
  folders.trees = {known.Path(kProgramFiles), known.Path(kProgramFilesX86), program_files_64,
                   known.Path(kProgramData), windows};
  folders.system_drive = windows.substr(0, 2);
  const std::string local = known.Path(kLocalAppData);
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

// One call a file: its last-write time, nothing when it is not a file there.
WriteTime LastWrite(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

LegacyFileView LegacyFileView::OfWorkingDirectory() {
  return LegacyFileView(VirtualStoreFolder(WorkingDirectory(), SystemFolders()));
}

LegacyFileView::LegacyFileView(std::string store_folder) : store_folder_(std::move(store_folder)) {}

std::string LegacyFileView::PathFor(const std::string& name) {
  if (store_folder_.empty()) return name;
  if (name != name_) {
    name_ = name;
    copy_ = store_folder_ + "\\" + name;
    wide_name_ = Widen(name_);
    wide_copy_ = Widen(copy_);
  }
  return WrittenLast(LastWrite(wide_name_), LastWrite(wide_copy_)) == LiveFile::StoreCopy ? copy_
                                                                                          : name;
}

}  // namespace platform::win
