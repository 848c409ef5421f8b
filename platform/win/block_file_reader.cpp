#include "platform/win/block_file_reader.h"

#include "feed/failure.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

void BlockFileReader::Open(const std::string& name) {
  if (IsOpen()) throw feed::Failure("The file \"" + name_ + "\" is already open.");
  HANDLE handle = CreateFileW(
      Widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    throw feed::Failure("The file \"" + name +
                        "\" cannot be opened for reading: " + SystemText(error));
  }
  handle_ = handle;
  name_ = name;
  block_.resize(kBlockSize);
  position_ = 0;
  filled_ = 0;
}

void BlockFileReader::RequireOpen() const {
  if (!IsOpen()) throw feed::Failure("No file is open for reading.");
}

bool BlockFileReader::Fill() {
  DWORD read = 0;
  if (!ReadFile(handle_, block_.data(), kBlockSize, &read, nullptr)) {
    const DWORD error = GetLastError();
    throw feed::Failure("The file \"" + name_ + "\" could not be read: " + SystemText(error));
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
  if (AtEnd()) throw feed::Failure("Input past the end of the file \"" + name_ + "\".");
  return block_[position_++];
}

void BlockFileReader::Close() noexcept {
  if (!IsOpen()) return;
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  position_ = 0;
  filled_ = 0;
}

}  // namespace platform::win
