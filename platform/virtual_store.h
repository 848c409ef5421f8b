// SPDX-License-Identifier: MIT
#pragma once
// The view of a folder's files that Windows gives a legacy program (a 32-bit program without a
// manifest, as many radio programs are). When such a program writes into a folder only an
// administrator may write to, under Program Files, ProgramData, the Windows folder or straight
// in the system drive's root, Windows quietly writes the file into the user's VirtualStore
// instead, and when it reads, the VirtualStore copy comes first. Which of the two files the
// station's programs read is platform/written_last.h's choice.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The folders as this computer names them, in UTF-8. Each may be empty when the system does
// not name it; trailing backslashes do not matter.
struct VirtualizedFolders {
  // Program Files (both), ProgramData and the Windows folder: each folder and every folder
  // under it.
  std::vector<std::string> trees;
  // The drive Windows runs from, "C:": its root folder alone, not the folders under it (a
  // standard user may make folders there, and a legacy program's files in them are its own).
  std::string system_drive;
  // The user's local application data folder's VirtualStore.
  std::string virtual_store;
};

// The folder where a legacy program started in `directory` (a full path, "C:\...") finds its
// files first: the VirtualStore folder that stands for `directory`, the store followed by the
// directory's path without its drive. "" when Windows does not virtualize `directory`: any other
// folder, a folder on another drive or a network share. Letters are compared without regard to
// case, as Windows compares names; the result keeps the directory's own spelling.
std::string VirtualStoreFolder(std::string_view directory, const VirtualizedFolders& folders);

}  // namespace platform
