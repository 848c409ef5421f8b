// SPDX-License-Identifier: MIT
#include "tools/bench/windows/process_pick.h"

namespace bench {

namespace {

// The "=" is part of the key, so a longer variable name that merely begins the same way does not
// match.
constexpr char kKey[] = "WINEPREFIX=";

// The value of WINEPREFIX in a NUL-separated environment block, "" when unset.
std::string PrefixOf(const std::string& block) {
  const std::string key = kKey;
  for (std::size_t at = 0; at < block.size();) {
    std::size_t end = block.find('\0', at);
    if (end == std::string::npos) end = block.size();
    // Compared just at the start of an entry, so the key inside another variable's value is passed
    // over.
    if (block.compare(at, key.size(), key) == 0) {
      return block.substr(at + key.size(), end - at - key.size());
    }
    at = end + 1;
  }
  return "";
}

}  // namespace

ProcPick PickLinuxProcess(const std::vector<ProcEntry>& entries, const std::string& text,
                          const std::string& prefix) {
  ProcPick pick;
  for (const ProcEntry& entry : entries) {
    if (entry.cmdline.find(text) == std::string::npos) continue;
    // Prefixes are compared as plain text: "/a" and "/a/" count as different.
    if (PrefixOf(entry.environment) != prefix) {
      ++pick.elsewhere;
    } else if (pick.pid == 0) {
      pick.pid = entry.pid;
    }
  }
  return pick;
}

}  // namespace bench
