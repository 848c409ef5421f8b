// SPDX-License-Identifier: MIT
#pragma once
// The station's folder for one run: where the programs start and where ft1000file is written,
// as the radio's writer program would.
#include <string>

namespace drive {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  // This folder, made with any folders it lies in that are missing; the folder and everything in
  // it are removed at the end, the folders it lies in are left. Throws when it cannot be made or
  // is there already.
  explicit ScratchDir(const std::wstring& path);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

  // Publishes a new text of ft1000file in one step: written beside it and renamed over it, so
  // that a program reads the old text or the new one, never an emptied or half-written file.
  // Throws when that cannot be done; answers how often the rename was refused first.
  int WriteFrequency(const std::string& text) const;
  // Rewrites ft1000file in place (truncate, then write), as a simple writer program does: for a
  // moment the file is empty, which a program rightly reads as a reading of its own. Throws when
  // that cannot be done.
  void RewriteFrequencyInPlace(const std::string& text) const;
  void RemoveFrequency() const;

 private:
  std::wstring path_;
};

}  // namespace drive
