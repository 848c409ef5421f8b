// SPDX-License-Identifier: MIT
// Both programs' windows built in this process, so that their fonts and colours can be read, held
// to the station's own description of them (expected_windows.h).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "ostrel/ostrel_layout.h"
#include "platform/win/window/win_form.h"
#include "platform_test_support.h"
#include "tests/e2e/expected_windows.h"
#include "vantic/vantic_layout.h"

namespace {

using platform_test::TextOf;

// Character heights in pixels of the sizes the two windows use.
const std::map<std::pair<double, int>, LONG> kHeights = {
    {{18, 96}, 24},   {{18, 144}, 36},   {{12, 96}, 16}, {{12, 144}, 24},
    {{9.75, 96}, 13}, {{9.75, 144}, 20}, {{8, 96}, 11},  {{8, 144}, 16},
};

struct ProgramCase {
  const char* program;
  const platform::FormLayout& (*layout)();
  const expected::Window& (*want)();
};

const ProgramCase kPrograms[] = {
    {"Vantic", vantic::VanticLayout, expected::Vantic},
    {"Ostrel", ostrel::OstrelLayout, expected::Ostrel},
};

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

// A memory device context for the colour questions a control asks its parent.
class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

std::string Rgb(COLORREF colour) {
  return "RGB(" + std::to_string(GetRValue(colour)) + ", " + std::to_string(GetGValue(colour)) +
         ", " + std::to_string(GetBValue(colour)) + ")";
}

class ProgramWindow : public testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    const ProgramCase& c = kPrograms[std::get<0>(GetParam())];
    program_ = c.program;
    layout_ = &c.layout();
    want_ = &c.want();
    dpi_ = std::get<1>(GetParam());
    ASSERT_EQ(expected::NameDifference(*layout_, *want_), "")
        << "the controls of " << program_ << "'s table";
    form_ = std::make_unique<platform::win::WinForm>(*layout_, events_, GetModuleHandleW(nullptr),
                                                     dpi_);
  }

  std::string Case(const expected::Control& row) const {
    return std::string(program_) + " " + row.name + " at " + std::to_string(dpi_) + " dpi";
  }
  HWND ControlFor(const expected::Control& row) const {
    return GetDlgItem(form_->Handle(), expected::IdIn(*layout_, row.name));
  }

  const char* program_ = nullptr;
  const platform::FormLayout* layout_ = nullptr;
  const expected::Window* want_ = nullptr;
  int dpi_ = 0;
  platform_test::RecordingEvents events_;
  std::unique_ptr<platform::win::WinForm> form_;
};

TEST_P(ProgramWindow, EachControlHasItsFaceSizeAndWeight) {
  for (const expected::Control& row : want_->controls) {
    SCOPED_TRACE(Case(row));
    HWND control = ControlFor(row);
    ASSERT_NE(control, nullptr);
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
                         sizeof font, &font),
              0);
    EXPECT_EQ(font.lfFaceName, Wide(row.font.face));
    EXPECT_EQ(-font.lfHeight, kHeights.at({row.font.points, dpi_}))
        << "should be " << row.font.points << " pt";
    EXPECT_EQ(font.lfWeight, row.font.bold ? FW_BOLD : FW_NORMAL);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (row.kind == expected::Kind::kTextBox) {
      EXPECT_EQ((style & ES_CENTER) != 0, row.centred);
      EXPECT_EQ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, !row.caption_box);
    }
  }
}

// The window as built, before the program writes into it: its caption, every control's text
// (the empty boxes too) and the colour each text box paints on.
TEST_P(ProgramWindow, EachBoxHasItsTextAndBackground) {
  HWND window = form_->Handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf(window), Wide(want_->caption)) << program_ << "'s caption";
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF paper = GetSysColor(COLOR_WINDOW);
  ASSERT_NE(Rgb(face), Rgb(paper)) << "the colour scheme cannot tell a caption box from a text box";

  MemoryDc memory;
  HDC dc = memory.get();
  ASSERT_NE(dc, nullptr);
  for (const expected::Control& row : want_->controls) {
    SCOPED_TRACE(Case(row));
    HWND control = ControlFor(row);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(TextOf(control), Wide(row.text));
    if (row.kind != expected::Kind::kTextBox) continue;

    // What an enabled edit control asks its parent before it paints.
    SetBkColor(dc, RGB(1, 2, 3));
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(
        window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    LOGBRUSH fill{};
    ASSERT_EQ(GetObjectW(brush, sizeof fill, &fill), static_cast<int>(sizeof fill));
    const std::string wanted = Rgb(row.caption_box ? face : paper);
    const char* named = row.caption_box ? "the button face" : "the window colour";
    EXPECT_EQ(Rgb(fill.lbColor), wanted) << "the brush should be " << named;
    EXPECT_EQ(Rgb(GetBkColor(dc)), wanted) << "the text background should be " << named;
  }
}

// What the control's own text takes in the control's font.
SIZE TextExtent(HWND control) {
  const std::wstring text = TextOf(control);
  HDC dc = GetDC(control);
  HGDIOBJ before =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, before);
  ReleaseDC(control, dc);
  return extent;
}

// The room a control draws its text in: an edit's formatting rectangle (inside its border and
// margins), a button's face inside its raised edge, a label's whole client area.
SIZE TextRoom(HWND control, expected::Kind kind) {
  RECT room{};
  GetClientRect(control, &room);
  if (kind == expected::Kind::kButton) {
    InflateRect(&room, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  }
  if (kind == expected::Kind::kTextBox) {
    RECT format{};
    SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    room.left = format.left;
    room.right = format.right;
  }
  return {room.right - room.left, room.bottom - room.top};
}

// Every word the windows are built with shows whole, as with the real MS Sans Serif: a wider face
// in its place cuts "Bearing" and "Enter Az" short in Ostrel's caption boxes.
TEST_P(ProgramWindow, EachTextFitsItsControl) {
  for (const expected::Control& row : want_->controls) {
    if (*row.text == '\0') continue;
    SCOPED_TRACE(Case(row) + " \"" + row.text + "\"");
    HWND control = ControlFor(row);
    ASSERT_NE(control, nullptr);
    const SIZE text = TextExtent(control);
    const SIZE room = TextRoom(control, row.kind);
    EXPECT_LE(text.cx, room.cx) << "the text is wider than its room";
    EXPECT_LE(text.cy, room.cy) << "the text is taller than its room";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindow,
                         testing::Combine(testing::Values(0, 1), testing::Values(96, 144)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kPrograms[std::get<0>(info.param)].program) + "At" +
                                  std::to_string(std::get<1>(info.param)) + "Dpi";
                         });

}  // namespace
