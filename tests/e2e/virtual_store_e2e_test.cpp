// SPDX-License-Identifier: MIT
// A radio program of the old kind (32-bit, no manifest) that writes ft1000file into its folder
// under Program Files or ProgramData writes, on Vista and later, into the user's VirtualStore
// instead, and reads that copy first; once it runs as administrator, is updated or gets a
// manifest, it writes the folder's own file and the copy is left behind. Both programs, started
// in such a folder, read whichever of the two was written last. Wine does not virtualize: the
// tests put the copy where Windows would and set the files' times.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "tools/drive/environment.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

// The user's VirtualStore folder that stands for `folder` ("C:\..."): the store, then the path
// without its drive.
std::wstring StoreFolderOf(const std::wstring& folder) {
  return drive::EnvironmentText(L"LOCALAPPDATA") + L"\\VirtualStore" + folder.substr(2);
}

std::wstring ShortName(const std::wstring& path) {
  wchar_t text[MAX_PATH];
  const DWORD length = GetShortPathNameW(path.c_str(), text, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(text, length) : L"";
}

// Sets the folder's ft1000file as last written `age` ago, as a file left by an earlier run is.
void Age(const ScratchDir& folder, std::chrono::hours age) {
  const HANDLE file = CreateFileW(folder.File(L"ft1000file").c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER when{{now.dwLowDateTime, now.dwHighDateTime}};
  when.QuadPart -= static_cast<ULONGLONG>(age.count()) * 3600 * 10'000'000;
  const FILETIME written{when.LowPart, when.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
}

constexpr std::chrono::hours kTwoDays{48};

// A launcher that trims the environment: nothing of the folders' names is left in it.
const std::wstring& TrimmedEnvironment() {
  static const std::wstring block =
      drive::EnvironmentWithout({L"LOCALAPPDATA", L"APPDATA", L"ProgramFiles", L"ProgramFiles(x86)",
                                 L"ProgramW6432", L"CommonProgramFiles", L"CommonProgramFiles(x86)",
                                 L"CommonProgramW6432", L"ProgramData", L"ALLUSERSPROFILE"});
  return block;
}

struct ProgramCase {
  const char* name;
  int reading_box;
  const char* shown_before;  // what the reading box shows before the digits
};

const ProgramCase kPrograms[] = {{"Vantic", vantic::kReadingBox, " "},
                                 {"Ostrel", ostrel::kReadingBox, ""}};

class VirtualStoreTest : public StationTest, public testing::WithParamInterface<int> {
 protected:
  static inline int made_ = 0;  // station folders made so far
  const ProgramCase& Case() const { return kPrograms[GetParam()]; }
  bool IsVantic() const { return GetParam() == 0; }

  std::unique_ptr<Program> StartIn(const std::wstring& folder,
                                   const std::wstring& environment = L"") {
    StartStandin();
    return IsVantic() ? StartVantic(folder, environment) : StartOstrel(folder, environment);
  }

  // Waits until the program shows `reading` as the text it read.
  ::testing::AssertionResult Shows(const Program& program, const std::string& reading) {
    const std::string want = Case().shown_before + reading;
    if (program.WaitForText(Case().reading_box, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows \"" << program.Text(Case().reading_box) << "\", not \"" << want << "\"";
  }

  // Vantic pushes the reading (band 6: its IF, 27 MHz and up, plus 2 276 000 kHz) from `mark`
  // on; Ostrel shows it only.
  ::testing::AssertionResult Pushed(const std::string& khz, std::size_t mark) {
    if (!IsVantic()) return ::testing::AssertionSuccess();
    const bool pushed = WaitUntil([&] {
      const std::vector<std::string> calls = JournalSince(mark);
      return std::find(calls.begin(), calls.end(), PushLine(khz)) != calls.end();
    });
    if (pushed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no push of " << khz << Dump(JournalSince(mark));
  }

  static std::unique_ptr<ScratchDir> StationUnder(const wchar_t* variable) {
    return std::make_unique<ScratchDir>(drive::EnvironmentText(variable) + L"\\station-" +
                                        std::to_wstring(GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(++made_));
  }

  // A station folder under %ProgramFiles(x86)%, and its VirtualStore folder, where a legacy
  // writer's file goes.
  std::unique_ptr<ScratchDir> station = StationUnder(L"ProgramFiles(x86)");
  std::unique_ptr<ScratchDir> store = std::make_unique<ScratchDir>(StoreFolderOf(station->path()));
};

TEST_P(VirtualStoreTest, WithoutACopyTheFoldersOwnFileThenTheCopyOnceItComes) {
  station->WriteFrequency("1403000");
  Age(*station, kTwoDays);
  auto program = StartIn(station->path());
  EXPECT_TRUE(Shows(*program, "1403000")) << "no copy yet";
  store->WriteFrequency("2810000");
  EXPECT_TRUE(Shows(*program, "2810000")) << "the copy that came after the start";
  store->RemoveFrequency();
  EXPECT_TRUE(Shows(*program, "1403000")) << "the copy removed";
}

TEST_P(VirtualStoreTest, ACopyWrittenAfterTheFoldersFileIsRead) {
  station->WriteFrequency("1403000");
  Age(*station, kTwoDays);
  store->WriteFrequency("2810000");
  auto program = StartIn(station->path());
  EXPECT_TRUE(Shows(*program, "2810000"));
}

// The writer ran virtualized two days ago and writes the folder's own file now: the copy it left
// is never read, the folder's file and each rewrite of it are; a copy written anew is.
TEST_P(VirtualStoreTest, AStaleCopyIsLeftForTheFoldersOwnFile) {
  store->WriteFrequency("2810000");
  Age(*store, kTwoDays);
  station->WriteFrequency("2820000");
  auto program = StartIn(station->path());
  EXPECT_TRUE(Shows(*program, "2820000")) << "the folder's file at the start";
  std::size_t mark = JournalSize();
  station->WriteFrequency("2830000");
  EXPECT_TRUE(Shows(*program, "2830000")) << "the folder's file rewritten";
  EXPECT_TRUE(Pushed("2304300", mark));
  mark = JournalSize();
  store->WriteFrequency("2840000");
  EXPECT_TRUE(Shows(*program, "2840000")) << "the copy written after the folder's file";
  EXPECT_TRUE(Pushed("2304400", mark));
}

// What the programs know of the folders they have from the system, not from the environment a
// launcher may have trimmed.
TEST_P(VirtualStoreTest, TheViewWithTheFoldersNamesGoneFromTheEnvironment) {
  station->WriteFrequency("1403000");
  Age(*station, kTwoDays);
  store->WriteFrequency("2810000");
  auto program = StartIn(station->path(), TrimmedEnvironment());
  EXPECT_TRUE(Shows(*program, "2810000"));
}

TEST_P(VirtualStoreTest, UnderProgramDataAsUnderProgramFiles) {
  const std::unique_ptr<ScratchDir> data_station = StationUnder(L"ProgramData");
  const ScratchDir data_store(StoreFolderOf(data_station->path()));
  data_station->WriteFrequency("1403000");
  Age(*data_station, kTwoDays);
  data_store.WriteFrequency("2810000");
  auto program = StartIn(data_station->path());
  EXPECT_TRUE(Shows(*program, "2810000"));
}

// The 64-bit Program Files, which the system does not name to a 32-bit program as it names the
// others; the x86 programs on 64-bit Windows find it all the same.
TEST_P(VirtualStoreTest, UnderThe64BitProgramFiles) {
  ASSERT_NE(drive::EnvironmentText(L"ProgramW6432"), L"") << "a 64-bit Windows names it";
  const std::unique_ptr<ScratchDir> station64 = StationUnder(L"ProgramW6432");
  const ScratchDir store64(StoreFolderOf(station64->path()));
  station64->WriteFrequency("1403000");
  Age(*station64, kTwoDays);
  store64.WriteFrequency("2810000");
  auto program = StartIn(station64->path(), TrimmedEnvironment());
  EXPECT_TRUE(Shows(*program, "2810000"));
}

// A launcher may give the folder in its short names (C:\PROGRA~2\...); Windows' view of it is the
// same folder's.
TEST_P(VirtualStoreTest, TheFolderGivenInShortNames) {
  const std::wstring short_name = ShortName(station->path());
  ASSERT_NE(short_name, L"");
  station->WriteFrequency("1403000");
  Age(*station, kTwoDays);
  store->WriteFrequency("2810000");
  auto program = StartIn(short_name);
  EXPECT_TRUE(Shows(*program, "2810000")) << "started in " << Narrow(short_name);
}

// Anywhere else a copy in the VirtualStore is no copy at all: a legacy program's own writes go
// to the folder itself.
TEST_P(VirtualStoreTest, ElsewhereTheFoldersOwnFileAlone) {
  const ScratchDir elsewhere_store(StoreFolderOf(dir.path()));
  dir.WriteFrequency("1403000");
  Age(dir, kTwoDays);
  elsewhere_store.WriteFrequency("2810000");
  auto program = StartIn(dir.path());
  EXPECT_TRUE(Shows(*program, "1403000"));
  dir.WriteFrequency("1405000");
  EXPECT_TRUE(Shows(*program, "1405000"));
}

INSTANTIATE_TEST_SUITE_P(Programs, VirtualStoreTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kPrograms[info.param].name);
                         });

}  // namespace
}  // namespace e2e
