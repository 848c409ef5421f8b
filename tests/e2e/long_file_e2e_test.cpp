// SPDX-License-Identifier: MIT
// A writer gone wrong: ft1000file of a gibibyte, or longer than any reading. Both programs stay
// up and answer, keep their memory, still see a change in the last byte, push the next ordinary
// reading, and end on QUIT in the middle of such a reading.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e_station.h"
#include "long_reading.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

constexpr long long kGiB = 1ll << 30;

// Publishes a file of `size` bytes that begins with `start` and is zeros after it (sparse: it
// takes no disk), in one step as the frequency writer does.
void PublishSparse(const ScratchDir& dir, const std::string& start, long long size) {
  const std::wstring staged = dir.File(L"ft1000file.long");
  HANDLE file = CreateFileW(staged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, start.data(), static_cast<DWORD>(start.size()), &written, nullptr));
  LARGE_INTEGER end;
  end.QuadPart = size;
  ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  ASSERT_TRUE(
      MoveFileExW(staged.c_str(), dir.File(L"ft1000file").c_str(), MOVEFILE_REPLACE_EXISTING));
}

// Changes one byte of ft1000file in place.
void ChangeByte(const ScratchDir& dir, long long at, char value) {
  HANDLE file = CreateFileW(dir.File(L"ft1000file").c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER where;
  where.QuadPart = at;
  ASSERT_TRUE(SetFilePointerEx(file, where, nullptr, FILE_BEGIN));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, &value, 1, &written, nullptr));
  CloseHandle(file);
}

struct ProgramCase {
  const char* name;
  bool vantic;
  int reading_box;
  int quit_button;  // or kCloseBox
};

const ProgramCase kPrograms[] = {
    {"Vantic", true, vantic::kReadingBox, vantic::kQuitButton},
    {"Ostrel", false, ostrel::kReadingBox, kCloseBox},
};

class LongFileTest : public LongReadingTest {
 protected:
  // Waits until the program writes its reading box again, after a marker put there from outside.
  bool WaitForShownAgain(Program& program, int box, const std::function<void()>& writer) {
    program.SetText(box, "-marker-");
    writer();
    return WaitSampling(program, [&] { return program.Text(box) != "-marker-"; });
  }
};

TEST_F(LongFileTest, AGibibyteFileAndOneLongerThanAnyReadingKeepMemoryAndChangesAreSeen) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.name);
    StartStandin();
    dir.WriteFrequency("2810000\r\n");
    std::unique_ptr<Program> program = c.vantic ? StartVantic() : StartOstrel();
    auto shows = [&](const std::string& digits) {
      return program->Text(c.reading_box).find(digits) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return shows("2810000"); }));
    const double baseline = WorkingSetMiB(program->ProcessId());
    ASSERT_GT(baseline, 0);
    peak_ = baseline;

    // A gibibyte: its start is the reading, and a change in its last byte is a change.
    PublishSparse(dir, "2820000\r\n", kGiB);
    ASSERT_TRUE(WaitSampling(*program, [&] { return shows("2820000"); }));
    ASSERT_TRUE(WaitForShownAgain(*program, c.reading_box, [&] { ChangeByte(dir, kGiB - 1, '1'); }))
        << "the change in the last byte was missed";
    const double gibibyte_peak = peak_;

    // An ordinary reading again is pushed and shown.
    const std::size_t mark = JournalSize();
    dir.WriteFrequency("2830000\r\n");
    ASSERT_TRUE(WaitUntil([&] { return shows("2830000"); }));
    if (c.vantic) {
      // The push of the last byte's change may still be on its way: wait for this one's.
      EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> calls = JournalSince(mark);
        return std::find(calls.begin(), calls.end(), PushLine("2304300")) != calls.end();
      })) << Dump(JournalSince(mark));
    }

    // Longer than any reading (as a file that never ends): only its first gibibyte is read, each
    // cycle, and a change inside that is still seen.
    peak_ = baseline;
    PublishSparse(dir, "2840000\r\n", 3 * kGiB);
    ASSERT_TRUE(WaitSampling(*program, [&] { return shows("2840000"); }));
    ASSERT_TRUE(
        WaitForShownAgain(*program, c.reading_box, [&] { ChangeByte(dir, kGiB - 1, '2'); }));
    const double endless_peak = peak_;

    std::printf(
        "%s working set: 10 bytes %.1f MiB, 1 GiB file peak %.1f MiB, 3 GiB file peak %.1f"
        " MiB\n",
        c.name, baseline, gibibyte_peak, endless_peak);
    EXPECT_LT(gibibyte_peak - baseline, kAllowedGrowthMiB);
    EXPECT_LT(endless_peak - baseline, kAllowedGrowthMiB);

    // QUIT (Ostrel: the close box) in the middle of a long reading: a change there makes the next
    // cycle read it all.
    ChangeByte(dir, 100, '3');
    ExpectQuitEnds(*program, c.quit_button);
    program.reset();
    StopStandin();
  }
}

}  // namespace
}  // namespace e2e
