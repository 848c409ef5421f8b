// SPDX-License-Identifier: MIT
#include "tools/bench/windows/bench_station.h"

#include <algorithm>
#include <stdexcept>

#include "tools/bench/windows/report.h"
#include "tools/drive/environment.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/wait_until.h"

namespace bench {

using namespace std::chrono_literals;
using drive::Narrow;

bool IsFloorPush(const std::string& line) {
  const auto khz = drive::PushedKhz(line);
  return khz && std::stod(*khz) >= 2800000;
}

namespace {

// Sets the file's last write `days` ago, as a file left by an earlier run is.
void SetWrittenDaysAgo(const std::wstring& path, int days) {
  // Opening with FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and the full sharing lets it
  // succeed beside other open handles that allow it.
  const platform::win::ScopedHandle file(CreateFileW(
      path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, 0, nullptr));
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER when{{now.dwLowDateTime, now.dwHighDateTime}};
  // FILETIME counts 100 ns steps, 10,000,000 to a second, so 2 days take off 1,728,000,000,000.
  // The cast comes first because that product does not fit an int.
  when.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 3600 * 10'000'000;
  const FILETIME written{when.LowPart, when.HighPart};
  if (!file || !SetFileTime(file.Get(), nullptr, nullptr, &written)) {
    throw std::runtime_error("cannot set the time of " + Narrow(path));
  }
}

}  // namespace

// The store path is built from the folder's, so folder must stay declared before store. substr(2)
// drops the drive: C:\Program Files (x86)\bench-station-12 becomes VirtualStore\Program Files
// (x86)\bench-station-12 under LOCALAPPDATA.
VirtualizedFolder::VirtualizedFolder(const std::string& text)
    : folder(drive::EnvironmentText(L"ProgramFiles(x86)") + L"\\bench-station-" +
             std::to_wstring(GetCurrentProcessId())),
      store(drive::EnvironmentText(L"LOCALAPPDATA") + L"\\VirtualStore" + folder.path().substr(2)) {
  store.WriteFrequency(text);
  SetWrittenDaysAgo(store.File(L"ft1000file"), 2);
  folder.WriteFrequency(text);
}

void PumpFor(Clock::duration duration) {
  auto end = Clock::now() + duration;
  for (;;) {
    auto now = Clock::now();
    if (now >= end) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    // The cast to milliseconds rounds down, so with 0.4 ms left it gives 0; waiting at least 1 ms
    // keeps the loop from spinning until the end.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max<long long>(left, 1)),
                              QS_ALLINPUT);
    // The queue is emptied each time, because the wait above wakes for new input and not for
    // messages an earlier look left behind.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

std::vector<std::string> JournalFile::NewLines() {
  std::vector<std::string> lines;
  // The journal may not exist yet, so opening is tried again on each call until it succeeds. The
  // handle is then kept, and its file position marks where the next call goes on.
  if (!file_) {
    file_ = platform::win::ScopedHandle(CreateFileW(
        path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return lines;
  }
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file_.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    pending_.append(buffer, read);
  }
  std::size_t start = 0;
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(pending_.substr(start, end - start));
  }
  // What follows the last newline waits for its rest: "ab\ncd" returns "ab" and keeps "cd", and a
  // later "e\n" returns "cde".
  pending_.erase(0, start);
  return lines;
}

Station::Station(const StationExes& exes) : exes_(exes), journal_(dir_.File(L"journal.txt")) {
  standin_ = std::make_unique<drive::StandinClient>(
      exes.standin, L"--band 6 --rx 14074 --journal \"" + dir_.File(L"journal.txt") + L"\"");
}

Station::~Station() {
  programs_.clear();
  standin_->Quit();
}

WatchedProgram& Station::StartVantic(const drive::ScratchDir* folder) {
  return Start(exes_.vantic, L"vantic.exe", L"Vantic Interface", "Vantic", L"", folder);
}

WatchedProgram& Station::StartOstrel() {
  return Start(exes_.ostrel, L"ostrel.exe", L"Form1", "Ostrel");
}

WatchedProgram& Station::StartFloor(const wchar_t* copy_name, const std::wstring& arguments,
                                    const char* name, const drive::ScratchDir* folder) {
  return Start(exes_.floor, copy_name, L"Poll floor", name, arguments, folder);
}

void Station::End(WatchedProgram& program) {
  // The program is found by address, and its reference is dead afterwards. References to the
  // others stay good, since the vector holds pointers and moves only those.
  std::erase_if(programs_, [&](const auto& p) { return p.get() == &program; });
}

bool Station::WaitForPushLine(const std::string& khz) {
  return drive::WaitUntil(
      [&] {
        // Lines read here are used up, including those behind the match in the same batch. A push
        // journalled before the call but not yet read also counts.
        for (const std::string& line : journal_.NewLines()) {
          if (drive::PushedKhz(line) == khz) return true;
        }
        return false;
      },
      60s);
}

void Station::WaitForPush(const WatchedProgram& vantic, const std::string& khz) {
  // The two waits run one after the other, each with its own 60 s, and the box is not looked at
  // when the journal never showed the push.
  if (!WaitForPushLine(khz) || !vantic.program->WaitForText(kVanticOutBox, khz, 60s)) {
    throw std::runtime_error("Vantic did not push " + khz);
  }
}

WatchedProgram& Station::Start(const std::wstring& exe, const wchar_t* copy_name,
                               const wchar_t* caption, const char* name,
                               const std::wstring& arguments, const drive::ScratchDir* folder) {
  const drive::ScratchDir& where = folder != nullptr ? *folder : dir_;
  const std::wstring copy = where.File(copy_name);
  if (!CopyFileW(exe.c_str(), copy.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy " + Narrow(exe));
  }
  auto watched = std::make_unique<WatchedProgram>();
  watched->name = name;
  watched->program = std::make_unique<drive::Program>(copy, where.path(), caption, arguments);
  if (!watched->program->WaitForWindow()) {
    throw std::runtime_error(std::string(name) + " showed no window");
  }
  watched->process = platform::win::ScopedHandle(
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_SUSPEND_RESUME, FALSE,
                  watched->program->ProcessId()));
  int elsewhere = 0;
  watched->linux_pid = FindLinuxProcess(Narrow(copy), &elsewhere);
  // A missing Linux process is only noted, as the program can still be driven; CallsPerCycle
  // throws when it is given one with pid 0.
  if (watched->linux_pid == 0) Note("no /proc entry found for %s", Narrow(copy).c_str());
  if (elsewhere > 0) {
    Note(
        "%s: /proc pid %d; %d process(es) of the same command line in another Wine prefix "
        "passed over",
        name, watched->linux_pid, elsewhere);
  }
  programs_.push_back(std::move(watched));
  return *programs_.back();
}

}  // namespace bench
