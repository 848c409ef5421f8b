// SPDX-License-Identifier: MIT
#pragma once
// The record of calls the stand-in received: kept in memory and, when a
// path was given, appended to a file line by line as the calls arrive.
#include <windows.h>

#include <string>
#include <vector>

namespace standin {

class Journal {
 public:
  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();

  // Opens (or creates) the file for appending. Others may read it while
  // we write, so a script can follow it.
  bool OpenFile(const std::wstring& path);

  void Add(const std::string& line);
  void Clear();  // the in-memory lines only; the file keeps its history

  // All lines, each ended by '\n'.
  std::string Text() const;
  std::vector<std::string> Last(size_t count) const;

 private:
  std::vector<std::string> lines_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace standin
