// SPDX-License-Identifier: MIT
#pragma once
// Which file a name relative to the working directory opens: the one a legacy program started in
// the same folder would read (platform/virtual_store.h). In a folder Windows virtualizes, that is
// the user's VirtualStore copy while there is one, else the folder's own file; anywhere else
// simply the name.
#include <string>

namespace platform::win {

class LegacyFileView {
 public:
  // The view of this process's working directory, by the system's folders.
  static LegacyFileView OfWorkingDirectory();
  // `store_folder` is the VirtualStore folder standing for the working directory, "" for none.
  explicit LegacyFileView(std::string store_folder);

  // What to open for `name`. Asked at each open, so that a copy that appears or goes while the
  // program runs is taken or left from the next open on.
  std::string PathFor(const std::string& name) const;

 private:
  std::string store_folder_;
};

}  // namespace platform::win
