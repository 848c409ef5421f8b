// SPDX-License-Identifier: MIT
// The window built from a layout table: geometry at two DPIs, classes, styles, fonts, tab order,
// focus and texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"
#include "platform_test_support.h"

namespace {

using platform::win::WinForm;
using namespace platform_test;

struct ExpectedControl {
  int id;
  const wchar_t* window_class;
  RECT at96;  // left, top, right, bottom in client pixels
  RECT at144;
  const wchar_t* text;
  LONG style_set;    // must all be present
  LONG style_clear;  // must all be absent
  bool client_edge;
  const wchar_t* face;
  LONG height96, height144, weight;
};

const ExpectedControl kExpected[] = {
    {kText1,
     L"Edit",
     {8, 10, 168, 32},
     {12, 15, 252, 48},
     L"alpha",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
     ES_CENTER | ES_MULTILINE,
     true,
     L"MS Sans Serif",
     -11,
     -16,
     FW_NORMAL},
    {kCaption,
     L"Edit",
     {176, 10, 296, 32},
     {264, 15, 444, 48},
     L"Caption",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER,
     WS_BORDER,
     false,
     L"Arial",
     -16,
     -24,
     FW_BOLD},
    {kLabel,
     L"Static",
     {8, 40, 108, 58},
     {12, 60, 162, 87},
     L"Label",
     WS_CHILD | WS_VISIBLE | SS_CENTER,
     WS_TABSTOP,
     false,
     L"Courier New",
     -13,
     -20,
     FW_NORMAL},
    {kGo,
     L"Button",
     {8, 66, 88, 94},
     {12, 99, 132, 141},
     L"Go",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP,
     BS_DEFPUSHBUTTON,
     false,
     L"Arial",
     -16,
     -24,
     FW_BOLD},
    {kText2,
     L"Edit",
     {96, 66, 216, 88},
     {144, 99, 324, 132},
     L"",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER,
     0,
     true,
     L"MS Sans Serif",
     -11,
     -16,
     FW_NORMAL},
    {kStop,
     L"Button",
     {224, 66, 304, 94},
     {336, 99, 456, 141},
     L"Stop",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP,
     BS_DEFPUSHBUTTON,
     false,
     L"MS Sans Serif",
     -11,
     -16,
     FW_NORMAL},
};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

RECT ClientRectOf(HWND control, HWND form) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class FormAtDpi : public testing::TestWithParam<int> {};

TEST_P(FormAtDpi, BuildsTheTableAtTheGivenDpi) {
  const int dpi = GetParam();
  RecordingEvents events;
  WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), dpi);
  HWND window = form.Handle();
  ASSERT_NE(window, nullptr);

  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, dpi == 96 ? 320 : 480);
  EXPECT_EQ(client.bottom, dpi == 96 ? 240 : 360);
  EXPECT_EQ(TextOf(window), L"Platform test");
  const LONG frame_style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(frame_style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

  for (const ExpectedControl& expected : kExpected) {
    SCOPED_TRACE("control id " + std::to_string(expected.id) + " at " + std::to_string(dpi));
    HWND control = GetDlgItem(window, expected.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), window);
    EXPECT_EQ(ClassOf(control), expected.window_class);
    EXPECT_EQ(TextOf(control), expected.text);

    const RECT want = dpi == 96 ? expected.at96 : expected.at144;
    const RECT got = ClientRectOf(control, window);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);

    const LONG style = GetWindowLongW(control, GWL_STYLE);
    EXPECT_EQ(style & expected.style_set, expected.style_set);
    EXPECT_EQ(style & expected.style_clear, 0);
    EXPECT_EQ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, expected.client_edge);

    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW logfont{};
    ASSERT_EQ(GetObjectW(font, sizeof logfont, &logfont), static_cast<int>(sizeof logfont));
    EXPECT_STREQ(logfont.lfFaceName, expected.face);
    EXPECT_EQ(logfont.lfHeight, dpi == 96 ? expected.height96 : expected.height144);
    EXPECT_EQ(logfont.lfWeight, expected.weight);
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, FormAtDpi, testing::Values(96, 144));

TEST(Form, TabOrderIsTheTableOrderWithoutLabels) {
  RecordingEvents events;
  WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  HWND window = form.Handle();
  const int order[] = {kText1, kCaption, kGo, kText2, kStop, kText1};
  HWND at = GetDlgItem(window, order[0]);
  for (std::size_t i = 1; i < sizeof order / sizeof order[0]; ++i) {
    at = GetNextDlgTabItem(window, at, FALSE);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(GetDlgCtrlID(at), order[i]) << "step " << i;
  }
}

TEST(Form, ShowFocusesTheFirstTabStopAndTabMovesOnInTheYield) {
  RecordingEvents events;
  WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  platform::win::WinLoopHost host(form);
  HWND window = form.Handle();
  form.Show();
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), GetDlgItem(window, kText1));

  // The dialog manager only sees the key if the yield hands it over.
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  host.Yield();
  EXPECT_EQ(GetFocus(), GetDlgItem(window, kCaption));
  EXPECT_TRUE(events.log.empty());
}

TEST(Form, RefusesTablesWhoseIdsTheDialogManagerWouldSend) {
  struct Case {
    const char* what;
    int id;
  };
  const Case cases[] = {
      {"IDOK", 1}, {"IDCANCEL", 2}, {"the id of Text1 again", kText1}, {"beyond 16 bits", 0x10000}};
  for (const Case& c : cases) {
    platform::FormLayout layout = TestLayout();
    layout.controls[3].id = c.id;
    RecordingEvents events;
    EXPECT_THROW(WinForm(layout, events, GetModuleHandleW(nullptr), 96), std::invalid_argument)
        << c.what;
  }
}

TEST(Form, TextsCrossAsUtf8BothWays) {
  RecordingEvents events;
  WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  const std::string utf8 = "\xCE\xA9 14250,5 \xE2\x80\x93 \xC3\xBC \xF0\x9F\x93\xA1";  // Ω – ü 📡
  form.SetText(kCaption, utf8);
  EXPECT_EQ(TextOf(GetDlgItem(form.Handle(), kCaption)),
            L"\u03A9 14250,5 \u2013 \u00FC \U0001F4E1");
  EXPECT_EQ(form.GetText(kCaption), utf8);

  SetWindowTextW(GetDlgItem(form.Handle(), kText2), L"270\u00B0");
  EXPECT_EQ(form.GetText(kText2), "270\xC2\xB0");
  form.SetText(kText2, "");
  EXPECT_EQ(form.GetText(kText2), "");
}

TEST(Form, UnknownControlsAndAClosedWindowAreFailures) {
  RecordingEvents events;
  WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  EXPECT_THROW(form.SetText(99, "x"), platform::Failure);
  EXPECT_THROW(form.GetText(99), platform::Failure);

  HWND window = form.Handle();
  form.Close();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(form.Handle(), nullptr);
  EXPECT_THROW(form.SetText(kText1, "x"), platform::Failure);
  form.Close();  // a second unload is harmless
}

// Controls that ask for the same font share one, and every font goes with the form.
TEST(Form, FontsAreSharedAndGoWithTheForm) {
  RecordingEvents events;
  std::vector<HFONT> fonts;
  {
    WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
    const auto font_of = [&form](int id) {
      return reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(form.Handle(), id), WM_GETFONT, 0, 0));
    };
    EXPECT_EQ(font_of(kCaption), font_of(kGo));
    EXPECT_EQ(font_of(kText1), font_of(kText2));
    EXPECT_EQ(font_of(kText1), font_of(kStop));
    for (int id : {kText1, kCaption, kLabel}) fonts.push_back(font_of(id));
  }
  for (HFONT font : fonts) {
    LOGFONTW logfont{};
    EXPECT_EQ(GetObjectW(font, sizeof logfont, &logfont), 0) << "a font outlived its form";
  }
}

// Caption boxes draw on the button face; ordinary text boxes keep the window colour.
TEST(Form, CaptionBoxesPaintOnTheButtonFace) {
  RecordingEvents events;
  WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  HWND window = form.Handle();
  HDC dc = CreateCompatibleDC(nullptr);
  const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);

  SetBkColor(dc, RGB(1, 2, 3));
  LRESULT brush = SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(GetDlgItem(window, kCaption)));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), face);
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));

  brush = SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(GetDlgItem(window, kCaption)));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), face);

  brush = SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(GetDlgItem(window, kText1)));
  EXPECT_NE(reinterpret_cast<HBRUSH>(brush), face);
  DeleteDC(dc);
}

}  // namespace
