// The fonts of both programs' windows, built in this process so that their fonts can be read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "bridge/vantic_layout.h"
#include "console/ostrel_layout.h"
#include "platform/win/win_form.h"
#include "platform_test_support.h"

namespace {

// Character heights in pixels of the sizes the two windows use.
const std::map<std::pair<double, int>, LONG> kHeights = {
    {{18, 96}, 24},  {{18, 144}, 36},  {{12, 96}, 16}, {{12, 144}, 24},
    {{9.75, 96}, 13}, {{9.75, 144}, 20}, {{8, 96}, 11},  {{8, 144}, 16},
};

// The parameters are the program, 0 for Vantic and 1 for Ostrel, and the DPI its form is built
// for.
class ProgramFonts : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ProgramFonts, EachControlHasItsFaceSizeAndWeight) {
  const platform::FormLayout& layout =
      std::get<0>(GetParam()) == 0 ? bridge::VanticLayout() : console::OstrelLayout();
  const int dpi = std::get<1>(GetParam());
  platform_test::RecordingEvents events;
  platform::win::WinForm form(layout, events, GetModuleHandleW(nullptr), dpi);
  for (const platform::ControlSpec& item : layout.controls) {
    SCOPED_TRACE(std::string(layout.caption) + " " + item.name + " at " + std::to_string(dpi));
    HWND control = GetDlgItem(form.Handle(), item.id);
    ASSERT_NE(control, nullptr);
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
                         sizeof font, &font),
              0);
    // A control whose spec names no face is expected in 8 points.
    double points = item.font.face ? item.font.points : 8;
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
    // A negative lfHeight gives the character height, which is points * dpi / 72, rounded: 9.75
    // points at 144 make 19.5, so 20, and 8 points at 96 make 10.67, so 11. at() throws for a size
    // outside the table, so a new size needs its heights added there.
    EXPECT_EQ(-font.lfHeight, kHeights.at({points, dpi}));
    EXPECT_EQ(font.lfWeight, item.font.bold ? FW_BOLD : FW_NORMAL);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (item.kind == platform::ControlKind::TextBox) {
      EXPECT_EQ((style & ES_CENTER) != 0, item.align == platform::Align::Center);
      // A text box marked caption_box is expected flat, without the sunken client edge.
      EXPECT_EQ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0,
                !item.caption_box);
    }
  }
}

// Combine pairs both programs with both DPIs, four cases in all.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramFonts,
                         testing::Combine(testing::Values(0, 1), testing::Values(96, 144)));

}  // namespace
