// SPDX-License-Identifier: MIT
#pragma once
// Which Linux process is the program the driver started. Portable, so that the rule is tested
// natively; process_figures.cpp reads /proc through Wine's Z: drive and hands the entries here.
#include <string>
#include <vector>

namespace bench {

struct ProcEntry {
  int pid = 0;
  std::string cmdline;      // /proc/<pid>/cmdline, NUL-separated
  std::string environment;  // /proc/<pid>/environ, NUL-separated
};

struct ProcPick {
  int pid = 0;        // 0: none of this prefix
  int elsewhere = 0;  // namesakes of other prefixes, passed over
};

// The first entry whose command line holds `text` and whose WINEPREFIX is `prefix` ("" for
// unset). A station run in another prefix has the very same command lines: its driver gets the
// same Windows process id, and with it the same scratch folder names.
ProcPick PickLinuxProcess(const std::vector<ProcEntry>& entries, const std::string& text,
                          const std::string& prefix);

}  // namespace bench
