// SPDX-License-Identifier: MIT
#include "tools/drive/scratch_dir.h"

#include <windows.h>

#include <stdexcept>

#include "tools/drive/wait_until.h"

namespace drive {
namespace {

// Makes the folder a run works in, writes ft1000file there and removes the whole tree at the end.
// Both constructors settle path_, from which File builds the other paths. The two writers try
// again through WaitUntil while a reading program is in the way; one replaces the file by a
// rename, the other empties and refills it.
constexpr wchar_t kFrequencyFile[] = L"ft1000file";

// Works depth first, because RemoveDirectoryW takes only an empty folder. Failures are not
// reported.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // These two entries are the folder itself and its parent; following them would leave the
      // tree. The continue still runs the loop's condition, so the search moves on.
      if (name == L"." || name == L"..") continue;
      const std::wstring full = dir + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // DeleteFileW refuses a read-only file, so the attribute is taken off first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static int counter = 0;
  for (;;) {
    path_ = std::wstring(temp) + L"station-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    // A name already taken, say station-1234-1, leads to the next number, station-1234-2.
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

ScratchDir::ScratchDir(const std::wstring& path) : path_(path) {
  // Starting at index 3 skips the root's backslash: for C:\a\b\c this makes C:\a and C:\a\b. Their
  // results are not looked at, since they may well exist.
  for (std::size_t end = path.find(L'\\', 3); end != std::wstring::npos;
       end = path.find(L'\\', end + 1)) {
    CreateDirectoryW(path.substr(0, end).c_str(), nullptr);
  }
  // The last folder must be new, as the destructor empties it. A throw here keeps the destructor
  // from running, so a folder that was there already stays untouched.
  if (!CreateDirectoryW(path.c_str(), nullptr)) {
    throw std::runtime_error("the folder could not be made: error " +
                             std::to_string(GetLastError()));
  }
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

int ScratchDir::WriteFrequency(const std::string& text) const {
  const std::wstring next = File(std::wstring(kFrequencyFile) + L".new");
  HANDLE file = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool whole =
      file != INVALID_HANDLE_VALUE &&
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size();
  // The file was opened without sharing, so it has to be closed before the rename.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!whole) {
    throw std::runtime_error("the next text of ft1000file could not be written: error " +
                             std::to_string(GetLastError()));
  }
  // A program that has the file open at this moment may hold the rename off; a real writer
  // tries again, and so does this one.
  int refusals = -1;
  if (!WaitUntil([&] {
        // Counting starts at -1, so a rename that works at the third try answers 2.
        ++refusals;
        return MoveFileExW(next.c_str(), File(kFrequencyFile).c_str(), MOVEFILE_REPLACE_EXISTING) !=
               0;
      })) {
    throw std::runtime_error("ft1000file could not be replaced: error " +
                             std::to_string(GetLastError()));
  }
  return refusals;
}

void ScratchDir::RewriteFrequencyInPlace(const std::string& text) const {
  // The program may hold the file open for a moment; the writer retries like a real one would.
  const bool written = WaitUntil([&] {
    HANDLE file = CreateFileW(File(kFrequencyFile).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(file);
    // After a short write the next try truncates the file again, so no part of the text is
    // doubled.
    return ok && done == text.size();
  });
  if (!written) throw std::runtime_error("ft1000file could not be rewritten");
}

void ScratchDir::RemoveFrequency() const { DeleteFileW(File(kFrequencyFile).c_str()); }

}  // namespace drive
