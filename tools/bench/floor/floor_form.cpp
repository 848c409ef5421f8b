// SPDX-License-Identifier: MIT
#include "tools/bench/floor/floor_form.h"

#include <string>

#include "platform/win/accessibility/named_box.h"
#include "platform/win/text_convert.h"
#include "platform/win/window/form_fonts.h"
#include "platform/win/window/screen_dpi.h"

namespace floor_program {
namespace {

using platform::TwipsToPixels;

// Any kind other than a text box or a label becomes a push button, and only those two heed the
// alignment.
HWND MakeControl(HWND frame, HINSTANCE instance, const platform::ControlSpec& item, int dpi,
                 platform::win::FormFonts& fonts) {
  const bool centred = item.align == platform::Align::Center;
  const char* window_class = "BUTTON";
  DWORD style = WS_TABSTOP | BS_PUSHBUTTON, ex_style = 0;
  if (item.kind == platform::ControlKind::TextBox) {
    window_class = "EDIT";
    style = WS_TABSTOP | ES_AUTOHSCROLL | (centred ? ES_CENTER : ES_LEFT);
    // A box marked `caption_box` goes without the sunken edge.
    ex_style = item.caption_box ? 0 : WS_EX_CLIENTEDGE;
  } else if (item.kind == platform::ControlKind::Label) {
    window_class = "STATIC";
    style = centred ? SS_CENTER : SS_LEFT;
  }
  // For a child window the menu argument carries the control's id, by which GetDlgItem finds it
  // later.
  HWND control = CreateWindowExA(
      ex_style, window_class, item.text != nullptr ? item.text : "", WS_CHILD | WS_VISIBLE | style,
      TwipsToPixels(item.left, dpi), TwipsToPixels(item.top, dpi), TwipsToPixels(item.width, dpi),
      TwipsToPixels(item.height, dpi), frame,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
  // The control uses the font without owning it, so the font must outlive the control. FALSE asks
  // for no immediate redraw.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.For(item.font)), FALSE);
  return control;
}

// As the programs do once their controls are made: each captioned box answers a screen reader
// with its caption's text as its name.
void NameCaptionedBoxes(HWND frame, const platform::FormLayout& layout) {
  // Works from the caption to its box: an item that captions nothing, or whose box is not in the
  // layout, is passed over.
  for (const platform::ControlSpec& item : layout.controls) {
    if (item.captions == nullptr) continue;
    const platform::ControlSpec* box = platform::FindControl(layout, item.captions);
    if (box == nullptr) continue;
    platform::win::NameBoxForScreenReaders(
        GetDlgItem(frame, box->id), platform::win::Widen(item.text != nullptr ? item.text : ""));
  }
}

}  // namespace

FormWindow MakeFormWindow(HINSTANCE instance, const wchar_t* class_name, const wchar_t* caption,
                          const platform::FormLayout& layout) {
  const int dpi = platform::win::ScreenDpi();
  RECT frame{0, 0, TwipsToPixels(layout.client_width, dpi),
             TwipsToPixels(layout.client_height, dpi)};
  // Grows the client area outwards by the borders and title bar, so left and top turn negative;
  // the size is therefore taken as differences below. FALSE means no menu bar.
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(0, class_name, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  // The programs' own font cache, each font made once, kept for the process's life.
  static platform::win::FormFonts fonts(dpi);
  FormWindow made{window, nullptr};
  for (const platform::ControlSpec& item : layout.controls) {
    HWND control = MakeControl(window, instance, item, dpi, fonts);
    // The first control in table order that is not a label; it stays null when the layout has only
    // labels.
    if (made.first_tab_stop == nullptr && item.kind != platform::ControlKind::Label) {
      made.first_tab_stop = control;
    }
  }
  // Has to wait for the whole loop, since boxes are looked up by id in the window and a caption
  // may stand before its box in the table.
  NameCaptionedBoxes(window, layout);
  return made;
}

}  // namespace floor_program
