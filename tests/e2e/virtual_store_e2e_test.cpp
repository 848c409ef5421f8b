// SPDX-License-Identifier: MIT
// A radio program of the old kind (32-bit, no manifest) that writes ft1000file into its folder
// under Program Files writes, on Vista and later, into the user's VirtualStore instead, and reads
// that copy first. Both programs, started in such a folder, read the file as it sees it. Wine does
// not virtualize: the tests put the copy where Windows would.
#include <windows.h>

#include <memory>
#include <string>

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

  std::unique_ptr<Program> StartIn(const std::wstring& folder) {
    StartStandin();
    return GetParam() == 0 ? StartVantic(folder) : StartOstrel(folder);
  }

  // Waits until the program shows `reading` as the text it read.
  ::testing::AssertionResult Shows(const Program& program, const std::string& reading) {
    const std::string want = Case().shown_before + reading;
    if (program.WaitForText(Case().reading_box, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows \"" << program.Text(Case().reading_box) << "\", not \"" << want << "\"";
  }

  // A station folder under %ProgramFiles(x86)%, and its VirtualStore folder, where a legacy
  // writer's file goes.
  std::unique_ptr<ScratchDir> station = std::make_unique<ScratchDir>(
      drive::EnvironmentText(L"ProgramFiles(x86)") + L"\\station-" +
      std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made_));
  std::unique_ptr<ScratchDir> store = std::make_unique<ScratchDir>(StoreFolderOf(station->path()));
};

TEST_P(VirtualStoreTest, WithoutACopyTheFoldersOwnFileThenTheCopyOnceItComes) {
  station->WriteFrequency("1402550");
  auto program = StartIn(station->path());
  EXPECT_TRUE(Shows(*program, "1402550")) << "no copy yet";
  store->WriteFrequency("2810000");
  EXPECT_TRUE(Shows(*program, "2810000")) << "the copy that came after the start";
  store->RemoveFrequency();
  EXPECT_TRUE(Shows(*program, "1402550")) << "the copy removed";
}

TEST_P(VirtualStoreTest, ACopyThereAtTheStartComesFirst) {
  station->WriteFrequency("1402550");
  store->WriteFrequency("2810000");
  auto program = StartIn(station->path());
  EXPECT_TRUE(Shows(*program, "2810000"));
}

// A launcher may give the folder in its short names (C:\PROGRA~2\...); Windows' view of it is the
// same folder's.
TEST_P(VirtualStoreTest, TheFolderGivenInShortNames) {
  const std::wstring short_name = ShortName(station->path());
  ASSERT_NE(short_name, L"");
  station->WriteFrequency("1402550");
  store->WriteFrequency("2810000");
  auto program = StartIn(short_name);
  EXPECT_TRUE(Shows(*program, "2810000")) << "started in " << Narrow(short_name);
}

// Anywhere else a copy in the VirtualStore is no copy at all: a legacy program's own writes go
// to the folder itself.
TEST_P(VirtualStoreTest, ElsewhereTheFoldersOwnFileAlone) {
  const ScratchDir elsewhere_store(StoreFolderOf(dir.path()));
  elsewhere_store.WriteFrequency("2810000");
  dir.WriteFrequency("1402550");
  auto program = StartIn(dir.path());
  EXPECT_TRUE(Shows(*program, "1402550"));
  dir.WriteFrequency("1403000");
  EXPECT_TRUE(Shows(*program, "1403000"));
}

INSTANTIATE_TEST_SUITE_P(Programs, VirtualStoreTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kPrograms[info.param].name);
                         });

}  // namespace
}  // namespace e2e
