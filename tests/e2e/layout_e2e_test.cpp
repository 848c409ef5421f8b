// SPDX-License-Identifier: MIT
// Both windows as the screen shows them, against the station's own description of them
// (expected_windows.h), at 96 and 144 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e_station.h"
#include "expected_windows.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

// Starts each program with a given dpi setting and compares its live window with the expected one:
// client size, control ids, classes, rectangles, texts, styles, tab order and focus. Each row of
// the program table pairs an executable with its own layout table and the window expected of it.
// The test first checks that both tables agree on control names, because every later lookup goes
// from an expected name through the layout to an id and then to a window handle. A separate last
// test covers the decimal sign in the pushed value.
struct LayoutCase {
  const char* program;
  std::wstring (*exe)();
  const platform::FormLayout& (*layout)();
  const expected::Window& (*want)();
};

// The first test parameter is an index into this table. A row added here is tested only once its
// index is also in the testing::Values list at the instantiation.
const LayoutCase kPrograms[] = {
    {"Vantic", VanticExe, vantic::VanticLayout, expected::Vantic},
    {"Ostrel", OstrelExe, ostrel::OstrelLayout, expected::Ostrel},
};

// GetWindowRect answers in screen coordinates, while the expected positions count from the client
// area. The RECT is mapped as two points, so both corners move together and width and height stay
// as they were.
RECT InClient(HWND control, HWND window) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The buffer starts zeroed, so a failed call gives an empty string, which matches no expected
// class.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

const wchar_t* ClassFor(expected::Kind kind) {
  switch (kind) {
    case expected::Kind::kTextBox: return L"Edit";
    case expected::Kind::kLabel: return L"Static";
    case expected::Kind::kButton: return L"Button";
  }
  // Reached only for a value outside the enumerators; no control has this class, so the comparison
  // fails instead of passing by chance.
  return L"?";
}

// EnumChildWindows also visits children of children, so the parent check keeps only direct ones.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectChildId(HWND child, LPARAM param) {
  auto* found = reinterpret_cast<std::pair<HWND, std::vector<int>>*>(param);
  if (GetParent(child) == found->first) found->second.push_back(GetDlgCtrlID(child));
  return TRUE;
}

// The ids of the window's own controls, in ascending order.
std::vector<int> ChildIds(HWND window) {
  // The pair carries the window in and the ids out through the single LPARAM. It may live on the
  // stack because EnumChildWindows returns only after its last callback.
  std::pair<HWND, std::vector<int>> found{window, {}};
  EnumChildWindows(window, CollectChildId, reinterpret_cast<LPARAM>(&found));
  std::sort(found.second.begin(), found.second.end());
  return found.second;
}

// Alignment, border and focus as the window's styles say them.
void ExpectStyles(HWND control, const expected::Control& want) {
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  const LONG ex_style = GetWindowLongW(control, GWL_EXSTYLE);
  switch (want.kind) {
    case expected::Kind::kTextBox:
      // ES_LEFT is 0, so left alignment can only be seen as both other bits being clear.
      EXPECT_EQ(style & (ES_CENTER | ES_RIGHT), want.centred ? ES_CENTER : ES_LEFT)
          << (want.centred ? "should be centred" : "should align left");
      EXPECT_EQ((ex_style & WS_EX_CLIENTEDGE) != 0, !want.caption_box)
          << (want.caption_box ? "a caption box has no border" : "a text box has its border");
      EXPECT_EQ(style & WS_BORDER, 0);
      EXPECT_NE(style & WS_TABSTOP, 0);
      break;
    case expected::Kind::kLabel:
      EXPECT_EQ(style & SS_TYPEMASK, want.centred ? SS_CENTER : SS_LEFT)
          << (want.centred ? "should be centred" : "should align left");
      EXPECT_EQ(style & WS_TABSTOP, 0);
      EXPECT_EQ(ex_style & WS_EX_CLIENTEDGE, 0);
      break;
    case expected::Kind::kButton:
      // BS_PUSHBUTTON is 0 under the type mask, so every other button type fails here, a default
      // push button included.
      EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
      // BS_CENTER is BS_LEFT and BS_RIGHT together. A push button centres with neither bit or with
      // both; one bit alone would align it to a side.
      EXPECT_TRUE((style & BS_CENTER) == 0 || (style & BS_CENTER) == BS_CENTER)
          << "a button centres its caption";
      EXPECT_NE(style & WS_TABSTOP, 0);
      break;
  }
}

// The tuple holds the index into kPrograms, then the dpi.
class WindowLayout : public StationTest,
                     public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(WindowLayout, ShowsTheStationsWindowAtTheScreensDpi) {
  const LayoutCase& c = kPrograms[std::get<0>(GetParam())];
  const int dpi = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(c.program) + " at " + std::to_string(dpi) + " dpi");
  const platform::FormLayout& layout = c.layout();
  const expected::Window& want = c.want();
  ASSERT_EQ(expected::NameDifference(layout, want), "") << "the controls of the program's table";
  // Set before the program starts and declared ahead of it, so it also outlives the program.
  ScopedUserSetting setting(L"Control Panel\\Desktop", L"LogPixels", static_cast<DWORD>(dpi));

  StartStandin();
  auto program = Start(c.exe(), Widen(want.caption));
  HWND window = program->window();
  ASSERT_NE(window, nullptr);
  // Start-up has read the logger once the band shows.
  const int band_box = expected::IdIn(layout, "Text4");
  ASSERT_TRUE(WaitUntil([&] { return !program->Text(band_box).empty(); }));

  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, expected::Pixels(want.client_width, dpi)) << "client width";
  EXPECT_EQ(client.bottom, expected::Pixels(want.client_height, dpi)) << "client height";

  std::vector<int> ids;
  for (const expected::Control& row : want.controls) {
    ids.push_back(expected::IdIn(layout, row.name));
  }
  std::sort(ids.begin(), ids.end());
  // Both lists are sorted, so creation order does not matter, but a missing, extra or doubled id
  // fails.
  EXPECT_EQ(ChildIds(window), ids) << "the window's controls";

  for (const expected::Control& row : want.controls) {
    SCOPED_TRACE(std::string(c.program) + " " + row.name + " at " + std::to_string(dpi) + " dpi");
    const int id = expected::IdIn(layout, row.name);
    HWND control = program->Control(id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), ClassFor(row.kind));
    const RECT at = InClient(control, window);
    EXPECT_EQ(at.left, expected::Pixels(row.left, dpi)) << "left";
    EXPECT_EQ(at.top, expected::Pixels(row.top, dpi)) << "top";
    // Position and size are scaled separately, so the right edge is not compared with a scaled
    // sum, which rounding could shift by a pixel.
    EXPECT_EQ(at.right - at.left, expected::Pixels(row.width, dpi)) << "width";
    EXPECT_EQ(at.bottom - at.top, expected::Pixels(row.height, dpi)) << "height";
    // The empty boxes are the program's to fill from start-up on.
    if (*row.text != '\0') {
      EXPECT_EQ(program->Text(id), row.text);
    }
    ExpectStyles(control, row);
  }

  // Tab walks the station's order round, past the labels, back to the first box.
  const std::size_t stops = want.tab_order.size();
  HWND first = program->Control(expected::IdIn(layout, want.tab_order.front()));
  ASSERT_NE(first, nullptr);
  HWND at = first;
  // The modulo closes the circle: with 3 stops the steps expect entries 1, 2 and 0.
  for (std::size_t i = 1; i <= stops; ++i) {
    const std::string from = expected::NameIn(layout, GetDlgCtrlID(at));
    // This only computes the next stop and moves no focus, so the focus read below is still the
    // program's own.
    at = GetNextDlgTabItem(window, at, FALSE);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(expected::NameIn(layout, GetDlgCtrlID(at)), want.tab_order[i % stops])
        << "tab step " << i << " from " << from;
  }
  // GetFocus would see only the calling thread's windows, so the focus is asked of the program's
  // thread. cbSize must be set before the call.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui));
  EXPECT_EQ(expected::NameIn(layout, GetDlgCtrlID(gui.hwndFocus)), want.tab_order.front())
      << "the focus at start";
  EXPECT_EQ(gui.hwndFocus, first);
}

// Two programs times two dpi values give four tests, with names such as VanticAt96Dpi.
INSTANTIATE_TEST_SUITE_P(Programs, WindowLayout,
                         testing::Combine(testing::Values(0, 1), testing::Values(96, 144)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kPrograms[std::get<0>(info.param)].program) + "At" +
                                  std::to_string(std::get<1>(info.param)) + "Dpi";
                         });

// The comma belongs to the display alone: the box shows 144100,55 while the call carries a number,
// journalled as 144100.55.
TEST_F(StationTest, VanticShowsThePushWithTheUsersDecimalComma) {
  ScopedUserSetting comma(L"Control Panel\\International", L"sDecimal", std::wstring(L","));
  StartStandin(L"--band 1");
  auto vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(vantic::kBandBox, "1"));
  dir.WriteFrequency("2810055\r\n");
  EXPECT_TRUE(vantic->WaitForText(vantic::kPushedBox, "144100,55"))
      << vantic->Text(vantic::kPushedBox);
  EXPECT_EQ(vantic->Text(vantic::kReadingBox),
            " 2810055");  // the reading keeps its point-free form
  EXPECT_NE(WaitForCall("SetLogFrequencyEx(I2 byval 0, R8 byref 144100.55,"), "");
}

}  // namespace
}  // namespace e2e
