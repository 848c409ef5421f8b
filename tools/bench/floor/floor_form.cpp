// SPDX-License-Identifier: MIT
#include "tools/bench/floor/floor_form.h"

#include <cmath>
#include <string>
#include <vector>

namespace floor_program {
namespace {

int Pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

struct MadeFont {
  platform::FontSpec spec;
  HFONT font;
};

// The programs' default face and size stand in for a spec without them.
HFONT FontFor(const platform::FontSpec& spec, int dpi, std::vector<MadeFont>& made) {
  for (const MadeFont& m : made) {
    if (m.spec.face == spec.face && m.spec.points == spec.points && m.spec.bold == spec.bold) {
      return m.font;
    }
  }
  const double points = spec.points > 0 ? spec.points : 8;
  const std::string face = spec.face != nullptr ? spec.face : "MS Sans Serif";
  HFONT font = CreateFontA(-static_cast<int>(std::lround(points * dpi / 72.0)), 0, 0, 0,
                           spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  made.push_back({spec, font});
  return font;
}

void MakeControl(HWND frame, HINSTANCE instance, const platform::ControlSpec& item, int dpi,
                 std::vector<MadeFont>& fonts) {
  const bool centred = item.align == platform::Align::Center;
  const char* window_class = "BUTTON";
  DWORD style = WS_TABSTOP | BS_PUSHBUTTON, ex_style = 0;
  if (item.kind == platform::ControlKind::TextBox) {
    window_class = "EDIT";
    style = WS_TABSTOP | ES_AUTOHSCROLL | (centred ? ES_CENTER : ES_LEFT);
    ex_style = item.caption_box ? 0 : WS_EX_CLIENTEDGE;
  } else if (item.kind == platform::ControlKind::Label) {
    window_class = "STATIC";
    style = centred ? SS_CENTER : SS_LEFT;
  }
  HWND control =
      CreateWindowExA(ex_style, window_class, item.text != nullptr ? item.text : "",
                      WS_CHILD | WS_VISIBLE | style, Pixels(item.left, dpi), Pixels(item.top, dpi),
                      Pixels(item.width, dpi), Pixels(item.height, dpi), frame,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(item.font, dpi, fonts)),
               FALSE);
}

}  // namespace

HWND MakeFormWindow(HINSTANCE instance, const wchar_t* class_name, const wchar_t* caption,
                    const platform::FormLayout& layout) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  ReleaseDC(nullptr, screen);
  RECT frame{0, 0, Pixels(layout.client_width, dpi), Pixels(layout.client_height, dpi)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(0, class_name, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  static std::vector<MadeFont> fonts;
  for (const platform::ControlSpec& item : layout.controls) {
    MakeControl(window, instance, item, dpi, fonts);
  }
  return window;
}

}  // namespace floor_program
