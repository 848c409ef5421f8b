// SPDX-License-Identifier: MIT
#include "tools/bench/windows/cycle_calls.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "tools/bench/windows/folder_watch.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/wait_until.h"

namespace bench {
namespace {

// How strace shows the text a read returned: "28100000\r\n" for the idle file.
std::string AsStraceShows(const std::string& text) {
  std::string shown = "\"";
  for (char c : text) {
    shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  }
  return shown + "\"";
}

// The calls between successive reads of the text in one trace ("PID  name(arguments) = result",
// every thread's in the order they ended; a call that another interrupted is counted at its
// start, not again at its "<... resumed>" line).
std::vector<int> CyclesOf(const std::string& trace, const std::string& text) {
  const std::string read = "read(", shown = AsStraceShows(text);
  std::vector<int> cycles;
  int calls = -1;  // none counted before the first read
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t call = line.find_first_not_of(' ', line.find(' '));  // strace pads the pid
    if (call == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[call]))) {
      continue;
    }
    if (line.compare(call, read.size(), read) == 0 && line.find(shown) != std::string::npos) {
      if (calls >= 0) cycles.push_back(calls);
      calls = 0;
    }
    if (calls >= 0) ++calls;
  }
  return cycles;
}

}  // namespace

std::vector<std::vector<int>> CallsPerCycle(const std::vector<WatchedProgram*>& programs,
                                            const std::string& text, Clock::duration duration,
                                            const drive::ScratchDir& folder) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  std::vector<std::wstring> traces;
  for (const WatchedProgram* program : programs) {
    if (program->linux_pid == 0) throw std::runtime_error("no Linux process for " + program->name);
    traces.push_back(folder.File(L"calls-" + std::to_wstring(program->linux_pid) + L".txt"));
    const std::wstring out = drive::Widen(UnixPath(traces.back()));
    // SIGINT makes strace let go of the process and finish its file; the shell then says so.
    StartLinuxProgram(L"/bin/sh", L"/bin/sh -c \"timeout -s INT " + std::to_wstring(seconds) +
                                      L" strace -f -qq -p " + std::to_wstring(program->linux_pid) +
                                      L" -o " + out + L" 2>" + out + L".err; echo done >" + out +
                                      L".done\"");
  }
  PumpFor(duration);
  std::vector<std::vector<int>> cycles;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (!drive::WaitUntil([&] { return !ReadText(traces[i] + L".done").empty(); })) {
      throw std::runtime_error("strace did not end for " + programs[i]->name);
    }
    cycles.push_back(CyclesOf(ReadText(traces[i]), text));
    if (cycles.back().size() < 2) {
      throw std::runtime_error("strace saw no cycles of " + programs[i]->name + ": " +
                               ReadText(traces[i] + L".err"));
    }
  }
  return cycles;
}

}  // namespace bench
