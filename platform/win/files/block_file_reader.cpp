// SPDX-License-Identifier: MIT
#include "platform/win/files/block_file_reader.h"

#include <utility>

#include "platform/failure.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

void BlockFileReader::Open(const std::string& name) {
  if (IsOpen()) throw Failure("The file \"" + name_ + "\" is already open.");
  ScopedHandle handle(CreateFileW(
      Widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle) {
    const DWORD error = GetLastError();
    throw Failure("The file \"" + name + "\" cannot be opened for reading: " + SystemText(error));
  }
  name_ = name;
  handle_ = std::move(handle);
}

void BlockFileReader::RequireOpen() const {
  if (!IsOpen()) throw Failure("No file is open for reading.");
}

std::size_t BlockFileReader::Read(char* into, std::size_t capacity) {
  RequireOpen();
  // The file pointer moves only by what a read hands out, so after a failure the same call goes
  // on where the last good one ended.
  const DWORD wanted = capacity < MAXDWORD ? static_cast<DWORD>(capacity) : MAXDWORD;
  DWORD read = 0;
  if (!ReadFile(handle_.Get(), into, wanted, &read, nullptr)) {
    const DWORD error = GetLastError();
    throw Failure("The file \"" + name_ + "\" could not be read: " + SystemText(error));
  }
  return read;
}

void BlockFileReader::Close() noexcept { handle_.Reset(); }

}  // namespace platform::win
