// SPDX-License-Identifier: MIT
#pragma once
// A station folder seen from the Linux side: file_watch (file_watch.cpp, built natively by
// tools/bench/native/figures.sh and named by STATION_FILE_WATCH) started on it, and its events read
// back. Every time is in that one process's clock, so reads of ft1000file and the journal's lines
// need no lining up.
#include <string>
#include <vector>

namespace bench {

// The Unix path Wine gives a Windows one; throws outside Wine.
std::string UnixPath(const std::wstring& path);
// The whole file, "" when it cannot be read.
std::string ReadText(const std::wstring& path);
// Starts a Linux program, given by its Unix path, as Wine starts a Windows one; throws when it
// cannot. `command` is its whole command line, the program first.
void StartLinuxProgram(const std::wstring& program, std::wstring command);

struct FolderEvent {
  double ms = 0;     // CLOCK_MONOTONIC of the Linux side, in milliseconds
  std::string what;  // open, read, closed-read, closed-write (of ft1000file) or line
  std::string line;  // the journal line, for a line
};

class FolderWatch {
 public:
  // Throws when STATION_FILE_WATCH is not set or the watcher does not answer.
  explicit FolderWatch(const std::wstring& folder);
  ~FolderWatch();  // asks the watcher to end
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Everything seen since the start.
  std::vector<FolderEvent> Events() const;

 private:
  std::wstring folder_, output_;
};

// The push latency split at the program's read of the new text, in ms, one entry per reading.
struct LatencySplit {
  std::vector<double> wait;         // the rewrite's end (closed-write) to the next read
  std::vector<double> handling;     // that read to the push line in the journal
  std::vector<double> cycle;        // between successive reads: the poll period
  std::vector<double> quiet_cycle;  // the same, for the cycles without a push in them
};

// From the events of a run where each rewrite was pushed before the next one was written.
LatencySplit SplitLatency(const std::vector<FolderEvent>& events);

}  // namespace bench
