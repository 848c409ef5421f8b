// SPDX-License-Identifier: MIT
#include "tools/standin/journal.h"

namespace standin {

Journal::~Journal() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool Journal::OpenFile(const std::wstring& path) {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return file_ != INVALID_HANDLE_VALUE;
}

void Journal::Add(const std::string& line) {
  lines_.push_back(line);
  if (file_ != INVALID_HANDLE_VALUE) {
    // One unbuffered write per line: a reader never sees half a line
    // sitting in our buffers.
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

void Journal::Clear() { lines_.clear(); }

std::string Journal::Text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

std::vector<std::string> Journal::Last(size_t count) const {
  const size_t from = lines_.size() > count ? lines_.size() - count : 0;
  return std::vector<std::string>(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end());
}

}  // namespace standin
