// SPDX-License-Identifier: MIT
#pragma once
// Which file a name relative to the working directory opens. In a folder Windows virtualizes for
// a legacy writer (platform/virtual_store.h), the writer's ft1000file may be the folder's own or
// the user's VirtualStore copy, and the one written last is the live one
// (platform/written_last.h); anywhere else simply the name.
#include <string>

namespace platform::win {

class LegacyFileView {
 public:
  // The view of this process's working directory, by the folders the system names: read once,
  // through the system's calls alone, never through the environment, which a launcher may trim.
  static LegacyFileView OfWorkingDirectory();
  // `store_folder` is the VirtualStore folder standing for the working directory, "" for none.
  explicit LegacyFileView(std::string store_folder);

  // What to open for `name`. In a virtualized folder both files' last-write times are looked at
  // on each open, so that a copy that appears, goes, or is overtaken by the folder's own file is
  // followed from the next open on; elsewhere it costs nothing.
  std::string PathFor(const std::string& name);

 private:
  std::string store_folder_;
  // The loop asks for one name at every open: its paths are made once, not each cycle.
  std::string name_, copy_;
  std::wstring wide_name_, wide_copy_;
};

}  // namespace platform::win
