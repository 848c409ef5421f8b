#pragma once
// One file read front to back in large blocks, a character at a time. It is opened so that the
// program feeding it can go on rewriting, truncating, replacing or deleting it meanwhile.
#include "platform/win/windows_api.h"

#include <string>
#include <vector>

#include "platform/win/scoped_win.h"

namespace platform::win {

class BlockFileReader {
 public:
  static constexpr DWORD kBlockSize = 64 * 1024;

  BlockFileReader() = default;
  BlockFileReader(const BlockFileReader&) = delete;
  BlockFileReader& operator=(const BlockFileReader&) = delete;

  // Relative names are taken from the current directory. Throws Failure with the system's text
  // when the file cannot be opened, or when one is open already.
  void Open(const std::string& name);
  bool IsOpen() const { return static_cast<bool>(handle_); }

  // Both may read the next block; a failed read throws Failure and changes nothing, so that the
  // call can simply be made again.
  bool AtEnd();
  char Next();

  // Harmless when nothing is open.
  void Close() noexcept;

 private:
  // False at the end of the file.
  bool Fill();
  void RequireOpen() const;

  ScopedHandle handle_;
  std::string name_;
  std::vector<char> block_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace platform::win
