// SPDX-License-Identifier: MIT
// The bench driver's choice of the Linux process behind a program it started: a station run in
// another Wine prefix shows the very same command lines, and its programs must not be measured.
#include "tools/bench/windows/process_pick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bench::PickLinuxProcess;
using bench::ProcEntry;

const std::string kVantic = "C:\\users\\root\\Temp\\station-304-1\\vantic.exe";
const std::string kOurs = "/work/a/wineprefix";

std::string Environment(const std::string& prefix) {
  std::string block = std::string("DISPLAY=:74") + '\0';
  if (!prefix.empty()) block += "WINEPREFIX=" + prefix + '\0';
  return block + "HOME=/root" + '\0';
}

ProcEntry Entry(int pid, const std::string& cmdline, const std::string& prefix) {
  return {pid, cmdline + '\0', Environment(prefix)};
}

TEST(ProcessPick, ChoosesThisPrefixsProgramAmongNamesakes) {
  struct Case {
    const char* name;
    std::vector<ProcEntry> entries;  // in the order /proc lists them
    std::string prefix;              // the driver's own
    int pid;
    int elsewhere;
  };
  const Case cases[] = {
      {"another prefix's namesake listed first",
       {Entry(20068, kVantic, "/work/b/wineprefix"), Entry(858, kVantic, kOurs)},
       kOurs,
       858,
       1},
      {"another prefix's namesake listed last",
       {Entry(858, kVantic, kOurs), Entry(20068, kVantic, "/work/b/wineprefix")},
       kOurs,
       858,
       1},
      {"a prefix whose path begins with ours is another",
       {Entry(20068, kVantic, kOurs + "-soak"), Entry(858, kVantic, kOurs)},
       kOurs,
       858,
       1},
      {"only namesakes elsewhere", {Entry(20068, kVantic, "/work/b/wineprefix")}, kOurs, 0, 1},
      {"no prefix set on either side", {Entry(20068, kVantic, "")}, "", 20068, 0},
      {"the driver's prefix unset, the namesake's set", {Entry(20068, kVantic, kOurs)}, "", 0, 1},
      {"other programs of either prefix are not counted",
       {Entry(20076, "C:\\users\\root\\Temp\\station-304-1\\ostrel.exe", "/work/b/wineprefix"),
        Entry(858, kVantic, kOurs)},
       kOurs,
       858,
       0},
      {"nothing holds the command line", {Entry(1, "/sbin/init", "")}, kOurs, 0, 0},
  };
  for (const Case& c : cases) {
    const bench::ProcPick pick = PickLinuxProcess(c.entries, kVantic, c.prefix);
    EXPECT_EQ(pick.pid, c.pid) << c.name;
    EXPECT_EQ(pick.elsewhere, c.elsewhere) << c.name;
  }
}

}  // namespace
