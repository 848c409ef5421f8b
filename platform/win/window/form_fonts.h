// SPDX-License-Identifier: MIT
#pragma once
// The fonts of one window, made from the layout's point sizes at the window's DPI, shared by the
// controls that ask for the same one, and freed with the window.
#include "platform/win/windows_api.h"

#include <string>
#include <vector>

#include "platform/layout.h"
#include "platform/win/scoped_win.h"

namespace platform::win {

// A control that names no face gets this one, as a classic form's default font: it scales with
// the window's DPI like the rest of the layout (the stock DEFAULT_GUI_FONT would not).
inline constexpr const wchar_t* kDefaultFontFace = L"MS Sans Serif";
inline constexpr double kDefaultFontPoints = 8;

// The LOGFONT height for a size in points: negative, so that it means the character height.
int FontPixelHeight(double points, int dpi);

class FormFonts {
 public:
  explicit FormFonts(int dpi) : dpi_(dpi) {}
  FormFonts(const FormFonts&) = delete;
  FormFonts& operator=(const FormFonts&) = delete;

  // The font a control asks for; throws Failure when the system cannot make it.
  HFONT For(const FontSpec& wanted);

 private:
  struct Entry {
    std::wstring face;
    double points;
    bool bold;
    ScopedHFont font;
  };

  int dpi_;
  std::vector<Entry> fonts_;
};

}  // namespace platform::win
