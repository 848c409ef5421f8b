// Both windows as the screen shows them, against their layout tables, at 96 and 144 dpi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/vantic_layout.h"
#include "console/ostrel_layout.h"
#include "e2e_station.h"

namespace e2e {
namespace {

struct LayoutCase {
  const char* program;
  std::wstring (*exe)();
  const platform::FormLayout& (*layout)();
};

RECT InClient(HWND control, HWND window) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class WindowLayout : public StationTest,
                     public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(WindowLayout, MatchesItsTableAtTheScreensDpi) {
  const LayoutCase cases[] = {{"Vantic", VanticExe, bridge::VanticLayout},
                              {"Ostrel", OstrelExe, console::OstrelLayout}};
  const LayoutCase& c = cases[std::get<0>(GetParam())];
  const int dpi = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(c.program) + " at " + std::to_string(dpi) + " dpi");
  ScopedUserSetting setting(L"Control Panel\\Desktop", L"LogPixels", static_cast<DWORD>(dpi));
  const platform::FormLayout& layout = c.layout();

  StartStandin();
  auto program = Start(c.exe(), Widen(layout.caption));
  HWND window = program->window();
  ASSERT_NE(window, nullptr);
  // Start-up has read the logger once the band shows.
  ASSERT_TRUE(WaitUntil([&] {
    return !program->Text(std::string(c.program) == "Vantic" ? 1004 : 2004).empty();
  }));

  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, platform::TwipsToPixels(layout.client_width, dpi));
  EXPECT_EQ(client.bottom, platform::TwipsToPixels(layout.client_height, dpi));

  std::vector<int> tab_stops;
  for (const platform::ControlSpec& item : layout.controls) {
    SCOPED_TRACE(item.name);
    HWND control = program->Control(item.id);
    ASSERT_NE(control, nullptr);
    RECT at = InClient(control, window);
    EXPECT_EQ(at.left, platform::TwipsToPixels(item.left, dpi));
    EXPECT_EQ(at.top, platform::TwipsToPixels(item.top, dpi));
    EXPECT_EQ(at.right - at.left, platform::TwipsToPixels(item.width, dpi));
    EXPECT_EQ(at.bottom - at.top, platform::TwipsToPixels(item.height, dpi));
    if (item.kind != platform::ControlKind::Label) tab_stops.push_back(item.id);
    if (*item.text != '\0') {
      EXPECT_EQ(program->Text(item.id), item.text);
    }
  }
  // Focus starts in the first box and Tab walks the table's order round.
  HWND at = program->Control(tab_stops.front());
  for (std::size_t i = 1; i <= tab_stops.size(); ++i) {
    at = GetNextDlgTabItem(window, at, FALSE);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(GetDlgCtrlID(at), tab_stops[i % tab_stops.size()]) << "tab step " << i;
  }
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui));
  EXPECT_EQ(gui.hwndFocus, program->Control(tab_stops.front()));
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowLayout,
                         testing::Combine(testing::Values(0, 1), testing::Values(96, 144)));

TEST_F(StationTest, VanticShowsThePushWithTheUsersDecimalComma) {
  ScopedUserSetting comma(L"Control Panel\\International", L"sDecimal", std::wstring(L","));
  StartStandin(L"--band 1");
  auto vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(1004, "1"));
  dir.WriteFrequency("2810055\r\n");
  EXPECT_TRUE(vantic->WaitForText(1002, "144100,55")) << vantic->Text(1002);
  EXPECT_EQ(vantic->Text(1001), " 2810055");  // the reading keeps its point-free form
  EXPECT_NE(WaitForCall("SetLogFrequencyEx(I2 byval 0, R8 byref 144100.55,"), "");
}

}  // namespace
}  // namespace e2e
