// SPDX-License-Identifier: MIT
#pragma once
// A station of the bench's own in a scratch folder: the stand-in (band 6) writing its journal to
// a file, and copies of the programs, so that each copy's path names its Linux process.
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ostrel/ostrel_layout.h"
#include "platform/win/scoped_win.h"
#include "tools/bench/windows/process_figures.h"
#include "tools/drive/program.h"
#include "tools/drive/scratch_dir.h"
#include "tools/drive/standin_client.h"
#include "vantic/vantic_layout.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The boxes the bench reads: where Vantic shows what it pushed, and where Ostrel shows the
// reading.
inline constexpr int kVanticOutBox = vantic::kPushedBox;
inline constexpr int kOstrelInBox = ostrel::kReadingBox;
inline constexpr int kVanticBandBox = vantic::kBandBox;

struct StationExes {
  std::wstring standin, vantic, ostrel;
  std::wstring floor;  // floor/poll_floor.exe, the least a polling program does
};

// Whether a journal line is a push of the binding floor: it pushes the number it reads, and the
// parts that run it beside Vantic write readings from 2 800 000 up, above any push of Vantic's.
bool IsFloorPush(const std::string& line);

// Waits for the time given while answering this thread's window messages: the COM apartment
// has a hidden window, and a broadcast must not wait on us.
void PumpFor(Clock::duration duration);

// One of the programs, started from a copy in the scratch folder, with what its figures are
// read through.
struct WatchedProgram {
  ~WatchedProgram() { program.reset(); }  // ends it before its figures' handle goes
  CpuSample Cpu() const { return SampleCpu(linux_pid); }
  MemorySample Memory() const { return SampleMemory(process.Get(), linux_pid); }
  HWND window() const { return program->window(); }

  std::string name;
  std::unique_ptr<drive::Program> program;
  platform::win::ScopedHandle process;
  int linux_pid = 0;  // 0 when /proc did not show it
};

// Follows the stand-in's journal file as it grows.
class JournalFile {
 public:
  explicit JournalFile(const std::wstring& path) : path_(path) {}
  // The complete lines added since the last call.
  std::vector<std::string> NewLines();

 private:
  std::wstring path_;
  platform::win::ScopedHandle file_;
  std::string pending_;  // the start of a line not yet complete
};

// A folder Windows virtualizes, under Program Files (x86), holding ft1000file, and its
// VirtualStore copy written two days before. Made before a station, so that it outlives the
// programs started in it.
struct VirtualizedFolder {
  explicit VirtualizedFolder(const std::string& text);
  drive::ScratchDir folder, store;
};

class Station {
 public:
  explicit Station(const StationExes& exes);
  ~Station();

  // A program started with `folder` is copied there and reads that folder's ft1000file instead
  // of the station's; the folder must outlive the station.
  WatchedProgram& StartVantic(const drive::ScratchDir* folder = nullptr);
  WatchedProgram& StartOstrel();
  // The floor program under its own copy's name (so that /proc tells the copies apart) with
  // poll_floor's arguments.
  WatchedProgram& StartFloor(const wchar_t* copy_name, const std::wstring& arguments,
                             const char* name, const drive::ScratchDir* folder = nullptr);
  void End(WatchedProgram& program);

  const drive::ScratchDir& dir() const { return dir_; }
  JournalFile& journal() { return journal_; }

  // Whether a push of `khz` was journalled within the drivers' patience.
  bool WaitForPushLine(const std::string& khz);
  // Waits until a push of `khz` has been journalled and Set Rig has shown it in Vantic's box.
  void WaitForPush(const WatchedProgram& vantic, const std::string& khz);

 private:
  WatchedProgram& Start(const std::wstring& exe, const wchar_t* copy_name, const wchar_t* caption,
                        const char* name, const std::wstring& arguments = L"",
                        const drive::ScratchDir* folder = nullptr);

  StationExes exes_;
  drive::ScratchDir dir_;
  JournalFile journal_;
  std::unique_ptr<drive::StandinClient> standin_;
  std::vector<std::unique_ptr<WatchedProgram>> programs_;
};

}  // namespace bench
