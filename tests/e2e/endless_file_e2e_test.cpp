// SPDX-License-Identifier: MIT
// A writer gone wrong for good: ft1000file linked to a device that never ends (/dev/zero). Both
// programs read its first gibibyte each cycle, cycle after cycle, keep answering and keep their
// memory, show and push the next ordinary reading, and end on QUIT in the middle of such a read.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "e2e_station.h"
#include "long_reading.h"
#include "ostrel/ostrel_layout.h"
#include "tools/drive/wine_path.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// How long the window may take to answer while the device is read; it yields every mebibyte.
constexpr auto kAnswerLimit = std::chrono::seconds(15);
// The ordinary readings put in between whole reads of the device, and what Vantic pushes for
// each on band 6 (its oscillator, 2276 MHz, plus the reading as IF).
struct Ordinary {
  const char* digits;
  const char* pushed_khz;
};
const Ordinary kBetweenReads[] = {{"2860000", "2304600"}, {"2870000", "2304700"}};
// Zeros read as 0, below the lowest IF: Vantic pushes the oscillator plus 28100 kHz.
constexpr char kDevicePushedKhz[] = "2304100";

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// A station folder made on the Linux side (endless_stations.cmake): ft1000file is a link to
// feed/ft1000file, and spare/ft1000file a link to /dev/zero. Wine can neither delete nor rename
// a link to a device, but it renames folders, so swapping feed and spare switches the station
// between the device and an ordinary reading.
class EndlessStation {
 public:
  explicit EndlessStation(const std::wstring& folder) : folder_(folder) {}

  const std::wstring& folder() const { return folder_; }
  bool Made() const {
    return GetFileAttributesW(Path(L"spare").c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Puts `first` into feed/ as the station's reading.
  void Begin(const std::string& first) {
    CreateDirectoryW(Path(L"feed").c_str(), nullptr);
    Write(L"feed", first);
  }
  void FeedDevice() {
    ASSERT_FALSE(device_fed_);
    Swap();
    device_fed_ = true;
  }
  void FeedOrdinary(const std::string& text) {
    ASSERT_TRUE(device_fed_);
    Write(L"spare", text);  // the ordinary reading's folder, which the program does not read now
    Swap();
    device_fed_ = false;
  }

 private:
  std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }

  void Write(const std::wstring& sub, const std::string& text) const {
    HANDLE file = CreateFileW(Path(sub + L"\\ft1000file").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    CloseHandle(file);
  }
  // For a moment ft1000file leads nowhere, which the program takes as an absent file.
  void Move(const std::wstring& from, const std::wstring& to) const {
    ASSERT_TRUE(WaitUntil([&] {
      return MoveFileExW(Path(from).c_str(), Path(to).c_str(), 0) != 0;
    })) << Narrow(from)
        << " could not be renamed " << Narrow(to) << ": error " << GetLastError();
  }
  void Swap() const {
    Move(L"feed", L"held");
    Move(L"spare", L"feed");
    Move(L"held", L"spare");
  }

  std::wstring folder_;
  bool device_fed_ = false;
};

struct ProgramCase {
  const char* name;
  const wchar_t* folder;  // under ENDLESS_STATIONS
  bool vantic;
  int reading_box;
  int quit_button;
  std::string device_shown;  // the reading box after a read of the device: zeros read as 0
};

const ProgramCase kPrograms[] = {
    {"Vantic", L"vantic", true, vantic::kReadingBox, vantic::kQuitButton, " 0"},
    {"Ostrel", L"ostrel", false, ostrel::kReadingBox, ostrel::kQuitButton, "0"},
};

class EndlessFileTest : public LongReadingTest {
 protected:
  // Besides the working set, the longest answer of the window; a window that does not answer
  // within kAnswerLimit fails the test.
  void SampleMore(const Program& program) override {
    const auto answer = drive::AnswerTime(program.window(), kAnswerLimit);
    EXPECT_TRUE(answer.has_value()) << "the window did not answer";
    if (answer) slowest_answer_ = std::max(slowest_answer_, *answer);
  }

  // Waits for a push of `khz` from the journal's `mark` on.
  bool WaitForPush(const std::string& khz, std::size_t mark) {
    return WaitUntil([&] {
      const std::vector<std::string> calls = JournalSince(mark);
      return std::find(calls.begin(), calls.end(), PushLine(khz)) != calls.end();
    });
  }

  Clock::duration slowest_answer_{};
};

TEST_F(EndlessFileTest, ReadingADeviceThatNeverEndsKeepsMemoryAndTheNextReadingIsPushed) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.name);
    EndlessStation station(drive::HostPath(Widen(ENDLESS_STATIONS)) + L"\\" + c.folder);
    ASSERT_TRUE(station.Made()) << "no station folder; ctest's e2e_endless_stations_made makes it";
    station.Begin("2850000\r\n");
    if (HasFatalFailure()) return;
    StartStandin();
    std::unique_ptr<Program> program =
        c.vantic ? StartVantic(station.folder()) : StartOstrel(station.folder());
    ASSERT_TRUE(program->WaitForText(c.reading_box, c.vantic ? " 2850000" : "2850000"));
    if (c.vantic) {
      ASSERT_TRUE(WaitForPush("2304500", 0)) << Dump(JournalSince(0));
    }
    const double baseline = WorkingSetMiB(program->ProcessId());
    ASSERT_GT(baseline, 0);
    peak_ = baseline;
    slowest_answer_ = {};

    // Each round: a whole capped read of the device is shown as a change (Vantic pushes its
    // band's oscillator and the lowest IF); then an ordinary reading, shown once the read of the
    // device in progress, if any, is over. The last read of the device is the one QUIT ends.
    std::string reads;  // each, from the rename to the change shown
    auto read_device = [&] {
      const std::size_t mark = JournalSize();
      const Clock::time_point fed = Clock::now();
      station.FeedDevice();
      ASSERT_TRUE(
          WaitSampling(*program, [&] { return program->Text(c.reading_box) == c.device_shown; }));
      reads += (reads.empty() ? "" : ", ") +
               std::to_string(std::lround(Milliseconds(Clock::now() - fed)));
      if (c.vantic) {
        ASSERT_TRUE(WaitForPush(kDevicePushedKhz, mark)) << Dump(JournalSince(mark));
      }
    };
    for (const Ordinary& next : kBetweenReads) {
      SCOPED_TRACE(std::string("before ") + next.digits);
      read_device();
      if (HasFatalFailure()) return;
      const std::size_t mark = JournalSize();
      station.FeedOrdinary(std::string(next.digits) + "\r\n");
      ASSERT_TRUE(WaitSampling(*program, [&] {
        return program->Text(c.reading_box).find(next.digits) != std::string::npos;
      }));
      if (c.vantic) {
        EXPECT_TRUE(WaitForPush(next.pushed_khz, mark)) << Dump(JournalSince(mark));
      }
    }
    read_device();
    if (HasFatalFailure()) return;

    std::printf(
        "%s on an endless ft1000file: working set 10 bytes %.1f MiB, peak %.1f MiB; reads of the"
        " device (rename to change shown, a pause of 250 ms included) %s ms; slowest answer of"
        " the window %.0f ms\n",
        c.name, baseline, peak_, reads.c_str(), Milliseconds(slowest_answer_));
    EXPECT_LT(peak_ - baseline, kAllowedGrowthMiB);

    // QUIT while the device is fed: the next cycle reads it again after its pause, and the click
    // is taken at one of the yields.
    ExpectQuitEnds(*program, c.quit_button);
    program.reset();
    StopStandin();
  }
}

}  // namespace
}  // namespace e2e
