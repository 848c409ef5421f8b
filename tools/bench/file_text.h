// SPDX-License-Identifier: MIT
#pragma once
// The unchanged files the bench's native and Windows parts poll, of any size, and their names.
#include <cstddef>
#include <string>

namespace bench {

// A file as the radio program leaves it, repeated to the size: "28100000\r\n" for 10 bytes.
inline std::string FileText(std::size_t size) {
  static const char kLine[] = "28100000\r\n";
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += kLine[text.size() % 10];
  return text;
}

inline std::string SizeName(std::size_t size) {
  if (size >= (1u << 20)) return std::to_string(size >> 20) + " MiB";
  if (size >= 1024) return std::to_string(size >> 10) + " KiB";
  return std::to_string(size) + " B";
}

}  // namespace bench
