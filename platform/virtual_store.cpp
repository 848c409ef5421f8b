// SPDX-License-Identifier: MIT
#include "platform/virtual_store.h"

namespace platform {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The system's folders are named in ASCII letters; other characters are compared as they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string_view WithoutTrailingBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// "C:\" and what follows: a folder on a drive, as the working directory always is unless it is
// on a network share (\\server\share).
bool OnDrive(std::string_view path) {
  return path.size() >= 3 && Upper(path[0]) >= 'A' && Upper(path[0]) <= 'Z' && path[1] == ':' &&
         path[2] == '\\';
}

// `folder` is `tree` itself or lies under it; "C:\Program Filesx" is not under "C:\Program Files".
bool Within(std::string_view folder, std::string_view tree) {
  tree = WithoutTrailingBackslashes(tree);
  if (tree.empty() || folder.size() < tree.size()) return false;
  if (!SameName(folder.substr(0, tree.size()), tree)) return false;
  return folder.size() == tree.size() || folder[tree.size()] == '\\';
}

bool Virtualized(std::string_view folder, const VirtualizedFolders& folders) {
  const std::string_view drive = WithoutTrailingBackslashes(folders.system_drive);
  if (!drive.empty() && SameName(folder, drive)) return true;  // the root, "C:"
  for (const std::string& tree : folders.trees) {
    if (Within(folder, tree)) return true;
  }
  return false;
}

}  // namespace

std::string VirtualStoreFolder(std::string_view directory, const VirtualizedFolders& folders) {
  const std::string_view store = WithoutTrailingBackslashes(folders.virtual_store);
  if (store.empty() || !OnDrive(directory)) return "";
  // "C:\" becomes "C:", as the trees' names are compared.
  const std::string_view folder = WithoutTrailingBackslashes(directory);
  if (!Virtualized(folder, folders)) return "";
  std::string result(store);
  result += folder.substr(2);  // the path without its drive: "\Program Files (x86)\Radio"
  return result;
}

}  // namespace platform
