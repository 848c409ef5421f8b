// SPDX-License-Identifier: MIT
// Both windows as a screen reader reads them from its own process: each control's role, name
// and value through AccessibleObjectFromWindow, and the value-change events the boxes raise.
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "e2e_station.h"
#include "expected_windows.h"
#include "ostrel/ostrel_layout.h"
#include "tools/drive/screen_reader.h"
#include "tools/drive/value_change_hook.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using drive::ControlsInZOrder;
using drive::ReadAccessible;
using drive::ReadStandard;
using Reading = drive::AccessibleReading;

std::string RoleText(long role) {
  wchar_t text[64] = {};
  GetRoleTextW(static_cast<DWORD>(role), text, 64);
  return Narrow(text);
}

// A display box as a screen reader should read it once the station has settled: the logger on
// band 6 at 14074, the reading 2810000 and, in Ostrel, the azimuth 90 typed.
struct NamedBox {
  const char* box;
  const char* name;
  const char* value;
};

struct ProgramCase {
  const char* program;
  std::wstring (*exe)();
  const platform::FormLayout& (*layout)();
  const expected::Window& (*window)();
  std::vector<NamedBox> named;
};

const ProgramCase kCases[] = {
    {"Vantic",
     VanticExe,
     vantic::VanticLayout,
     expected::Vantic,
     {{"Text4", "Band", "6"},
      {"Text1", "In", " 2810000"},
      {"Text2", "Out", "2304100"},
      {"Text5", "Freq", "2304100"}}},
    {"Ostrel",
     OstrelExe,
     ostrel::OstrelLayout,
     expected::Ostrel,
     {{"Text1", "In", "2810000"},
      {"Text2", "Out", "2810000"},
      {"Text5", "Freq", "14074"},
      {"Text3", "Bearing", "0"},
      {"Text4", "Band", "6"},
      {"Text6", "Enter Az", "90"}}},
};

const NamedBox* Find(const ProgramCase& c, const std::string& box) {
  for (const NamedBox& named : c.named) {
    if (box == named.box) return &named;
  }
  return nullptr;
}

class ScreenReader : public StationTest, public testing::WithParamInterface<int> {};

TEST_P(ScreenReader, ReadsEachBoxByItsCaption) {
  const ProgramCase& c = kCases[GetParam()];
  const platform::FormLayout& layout = c.layout();
  StartStandin(L"--band 6 --rx 14074");
  auto program = Start(c.exe(), Widen(c.window().caption));
  ASSERT_NE(program->window(), nullptr);
  dir.WriteFrequency("2810000\r\n");
  if (std::string(c.program) == "Ostrel") program->SetText(ostrel::kAzimuthEntry, "90");
  for (const NamedBox& named : c.named) {
    ASSERT_TRUE(program->WaitForText(expected::IdIn(layout, named.box), named.value))
        << named.box << " holds \"" << program->Text(expected::IdIn(layout, named.box)) << "\"";
  }

  const std::vector<HWND> controls = ControlsInZOrder(program->window());
  ASSERT_EQ(controls.size(), layout.controls.size());
  for (std::size_t at = 0; at < controls.size(); ++at) {
    HWND control = controls[at];
    const std::string box = expected::NameIn(layout, GetDlgCtrlID(control));
    SCOPED_TRACE(std::string(c.program) + " " + box);
    const Reading read = ReadAccessible(control);
    const Reading standard = ReadStandard(control);
    std::cout << c.program << " " << at + 1 << " " << box << ": " << RoleText(read.role)
              << ", name \"" << read.name << "\", value \"" << read.value << "\"" << std::endl;
    ASSERT_EQ(read.found, S_OK);
    ASSERT_EQ(standard.found, S_OK);
    // Named boxes answer their caption and text; everything else is the system's own answer.
    const NamedBox* named = Find(c, box);
    EXPECT_EQ(read.name, named != nullptr ? named->name : standard.name);
    EXPECT_EQ(read.value, named != nullptr ? named->value : standard.value);
    EXPECT_EQ(read.role, named != nullptr ? ROLE_SYSTEM_TEXT : standard.role);
    EXPECT_EQ(read.role, standard.role);
    EXPECT_EQ(read.state, standard.state);
  }
}

// The loop spends nearly all its time in its sleep, which answers a screen reader; a click made
// meanwhile still runs its handler at the yield. Every answer is the box as it stands.
TEST_P(ScreenReader, ReadsABoxOverAndOverWhileTheOperatorClicks) {
  const ProgramCase& c = kCases[GetParam()];
  const int band_box = expected::IdIn(c.layout(), "Text4");
  StartStandin(L"--band 6 --rx 14074");
  auto program = Start(c.exe(), Widen(c.window().caption));
  ASSERT_NE(program->window(), nullptr);
  ASSERT_TRUE(program->WaitForText(band_box, "6"));
  HWND band = program->Control(band_box);
  for (int i = 0; i < 10; ++i) {
    const Reading read = ReadAccessible(band);
    ASSERT_EQ(read.found, S_OK) << "read " << i;
    EXPECT_EQ(read.name, "Band") << "read " << i;
    EXPECT_EQ(read.value, "6") << "read " << i;
  }

  standin->Set(L"band", short{7});
  const std::size_t mark = JournalSize();
  program->Click(expected::IdIn(c.layout(), "Command3"));  // Get Data
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitUntil([&] {
    seen.push_back(ReadAccessible(band).value);
    return seen.back() == "7";
  })) << "the band box still reads \""
      << seen.back() << "\"";
  for (const std::string& value : seen) EXPECT_TRUE(value == "6" || value == "7") << value;
  EXPECT_EQ(CountCalls("getband", mark), 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScreenReader, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kCases[info.param].program);
                         });

// The value-change events one process raises, counted by box as a screen reader's hook sees
// them. The hook is called from this thread's message queue, in the order the program raised
// the events.
class ValueChanges {
 public:
  explicit ValueChanges(DWORD process_id) : hook_(process_id) {}
  bool Hooked() const { return hook_.Hooked(); }

  // Pumps until every box of `want` has had its events, and returns what came since the last
  // call, by control id: any event raised before the last of those is in it.
  std::map<int, int> Until(const std::map<int, int>& want) {
    std::map<int, int> counts;
    WaitUntil([&] {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      for (const auto& [window, n] : hook_.Take()) counts[GetDlgCtrlID(window)] += n;
      for (const auto& [id, n] : want) {
        if (counts[id] < n) return false;
      }
      return true;
    });
    std::erase_if(counts, [](const auto& entry) { return entry.second == 0; });
    return counts;
  }

 private:
  drive::ValueChangeHook hook_;
};

class ValueChangeTest : public StationTest {};

TEST_F(ValueChangeTest, OnlyForAWriteThatChangesABox) {
  using namespace vantic;
  StartStandin(L"--band 6 --rx 14074");
  auto vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(kBandBox, "6"));
  ValueChanges changes(vantic->ProcessId());
  ASSERT_TRUE(changes.Hooked());

  struct Step {
    const char* what;
    std::function<void()> act;
    // The boxes whose events end the step; a step that expects none is checked with the next.
    std::map<int, int> events;
  };
  const Step steps[] = {
      {"Get Data, the logger as it was",
       [&] {
         const std::size_t mark = JournalSize();
         vantic->Click(kGetDataButton);
         ASSERT_NE(WaitForCall("getband", mark), "");
       },
       {}},
      {"Get Data on band 7",
       [&] {
         standin->Set(L"band", short{7});
         vantic->Click(kGetDataButton);
       },
       {{kBandBox, 1}}},
      {"a reading, pushed on band 7",
       [&] { dir.WriteFrequency("2810000\r\n"); },
       {{kReadingBox, 1}, {kPushedBox, 1}, {kReceiveBox, 1}}},
      {"the same reading with another line end, the same push",
       [&] {
         const std::size_t mark = JournalSize();
         dir.WriteFrequency("2810000\n");
         ASSERT_NE(WaitForCall(kPushPrefix, mark), "");
         ASSERT_NE(WaitForCall("getband", mark, 2), "");
       },
       {}},
      {"Get Data on band 8",
       [&] {
         standin->Set(L"band", short{8});
         vantic->Click(kGetDataButton);
       },
       {{kBandBox, 1}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    if (HasFatalFailure()) return;
    if (!step.events.empty()) {
      EXPECT_EQ(changes.Until(step.events), step.events);
    }
  }
  EXPECT_EQ(vantic->Text(kReceiveBox), "3456100");
}

}  // namespace
}  // namespace e2e
