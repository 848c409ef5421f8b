// SPDX-License-Identifier: MIT
#include "tools/standin/window.h"

#include "tools/standin/variant_text.h"

namespace standin {

namespace {

// Shows the station's state and its latest calls in a small fixed-size window. Create has to
// succeed first; until a window exists, Refresh and Close do nothing. Refresh rebuilds both the
// state text and the call list from the station and paints before it returns. Close only posts
// WM_CLOSE, which Proc answers by ending the message loop.
constexpr wchar_t kClassName[] = L"LoggerStandinWindow";
constexpr size_t kShownCalls = 8;

}  // namespace

bool StandinWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &StandinWindow::Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour used as a class brush is passed as its index plus one, so that index 0 differs
  // from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  // Registering the same class name again fails, so a second Create in one process returns false.
  if (!RegisterClassExW(&wc)) return false;

  // The resolution is needed before the window exists because its size depends on it.
  HDC screen = GetDC(nullptr);
  if (screen) {
    dpi_ = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
  }
  // A zero here would scale every size to nothing.
  if (dpi_ <= 0) dpi_ = 96;

  // Sizes are given for 96 dpi: at 144 dpi, 420 by 260 becomes 630 by 390. That is the outer size,
  // caption and borders included.
  hwnd_ = CreateWindowExW(0, kClassName, L"Logger stand-in",
                          WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                          CW_USEDEFAULT, MulDiv(420, dpi_, 96), MulDiv(260, dpi_, 96), nullptr,
                          nullptr, instance, nullptr);
  if (!hwnd_) return false;

  // Children start with no size and are placed by Layout. Each needs the font message, or it would
  // draw in the old system font.
  const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, DWORD ex) {
    HWND h = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                             nullptr, instance, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return h;
  };
  state_ = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0);
  label_ = child(L"STATIC", L"Recent calls:", SS_LEFT, 0);
  calls_ = child(L"LISTBOX", L"", WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                 WS_EX_CLIENTEDGE);
  // A list box does not measure its strings, so its horizontal scroll bar appears only once a
  // width is set.
  SendMessageW(calls_, LB_SETHORIZONTALEXTENT, MulDiv(900, dpi_, 96), 0);
  Layout();
  // Shows the window without taking the focus from the program in use.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd_);
  return true;
}

void StandinWindow::Layout() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  const auto px = [&](int v) { return MulDiv(v, dpi_, 96); };
  const int width = rc.right - px(16);
  MoveWindow(state_, px(8), px(8), width, px(58), FALSE);
  MoveWindow(label_, px(8), px(70), width, px(16), FALSE);
  // The list starts at 88 and leaves a margin of 8 below, which together make the 96 taken off the
  // height.
  MoveWindow(calls_, px(8), px(88), width, rc.bottom - px(96), FALSE);
}

void StandinWindow::Refresh(const Station& station) {
  if (!hwnd_) return;
  const LoggerState& s = station.state;
  const std::string text =
      "Band: " + ValueText(s.band.ref()) + "      Bearing: " + ValueText(s.bearing.ref()) +
      "      Last azimuth: " + FormatDouble(s.azimuth) + "\r\nRX: " + FormatDouble(s.rx) +
      "      TX: " + FormatDouble(s.tx) + "      Mode: " + std::to_string(s.mode) +
      "      Split: " + std::to_string(s.split) +
      "\r\nLast pushed frequency: " + FormatDouble(s.pushed) +
      "      Calls: " + std::to_string(s.calls);
  SetWindowTextW(state_, Wide(text).c_str());

  // Drawing is held back while the rows are replaced, which avoids flicker and a repaint for each
  // row.
  SendMessageW(calls_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(calls_, LB_RESETCONTENT, 0, 0);
  // The list box copies each string, so the temporary that Wide returns may die after the call.
  for (const auto& line : station.journal.Last(kShownCalls))
    SendMessageW(calls_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(line).c_str()));
  SendMessageW(calls_, WM_SETREDRAW, TRUE, 0);
  // Changes made while drawing was off have not been painted, so the whole list is marked for
  // painting.
  InvalidateRect(calls_, nullptr, TRUE);
  // Calls arrive while a test waits on us; paint now rather than whenever
  // the queue drains.
  UpdateWindow(hwnd_);
}

void StandinWindow::Close() const {
  if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK StandinWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      // End the message loop and leave the window to process exit:
      // destroying it first makes Wine hide it, and without a window
      // manager (Xvfb) that waits two seconds for the unmap to be
      // acknowledged on every shutdown.
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace standin
