#include "platform/win/block_file_reader.h"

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
  block_.resize(kBlockSize);
  position_ = 0;
  filled_ = 0;
  handle_ = std::move(handle);
}

void BlockFileReader::RequireOpen() const {
  if (!IsOpen()) throw Failure("No file is open for reading.");
}

bool BlockFileReader::Fill() {
  DWORD read = 0;
  if (!ReadFile(handle_.Get(), block_.data(), kBlockSize, &read, nullptr)) {
    const DWORD error = GetLastError();
    throw Failure("The file \"" + name_ + "\" could not be read: " + SystemText(error));
  }
  position_ = 0;
  filled_ = read;
  return read != 0;
}

bool BlockFileReader::AtEnd() {
  RequireOpen();
  return position_ == filled_ && !Fill();
}

char BlockFileReader::Next() {
  if (AtEnd()) throw Failure("Input past the end of the file \"" + name_ + "\".");
  return block_[position_++];
}

void BlockFileReader::Close() noexcept {
  handle_.Reset();
  position_ = 0;
  filled_ = 0;
}

}  // namespace platform::win
