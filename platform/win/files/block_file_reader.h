// SPDX-License-Identifier: MIT
#pragma once
// One file read front to back in blocks, straight into the caller's buffer. It is opened so that
// the program feeding it can go on rewriting, truncating, replacing or deleting it meanwhile.
#include "platform/win/windows_api.h"

#include <cstddef>
#include <string>

#include "platform/win/scoped_win.h"

namespace platform::win {

class BlockFileReader {
 public:
  BlockFileReader() = default;
  BlockFileReader(const BlockFileReader&) = delete;
  BlockFileReader& operator=(const BlockFileReader&) = delete;

  // Relative names are taken from the current directory. Throws Failure with the system's text
  // when the file cannot be opened, or when one is open already.
  void Open(const std::string& name);
  bool IsOpen() const { return static_cast<bool>(handle_); }

  // Copies up to `capacity` bytes that follow those read before into `into` and returns how many;
  // 0 at the end of the file. A failed read throws Failure and takes nothing, so that the call
  // can simply be made again.
  std::size_t Read(char* into, std::size_t capacity);

  // Harmless when nothing is open.
  void Close() noexcept;

 private:
  void RequireOpen() const;

  ScopedHandle handle_;
  std::string name_;
};

}  // namespace platform::win
