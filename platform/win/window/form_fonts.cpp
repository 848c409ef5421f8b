// SPDX-License-Identifier: MIT
#include "platform/win/window/form_fonts.h"

#include <cmath>
#include <utility>

#include "platform/failure.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

int FontPixelHeight(double points, int dpi) {
  return -static_cast<int>(std::lround(points * dpi / 72.0));
}

HFONT FormFonts::For(const FontSpec& wanted) {
  const std::wstring face = wanted.face != nullptr ? Widen(wanted.face) : kDefaultFontFace;
  const double points = wanted.points > 0 ? wanted.points : kDefaultFontPoints;
  for (const Entry& entry : fonts_) {
    if (entry.face == face && entry.points == points && entry.bold == wanted.bold) {
      return entry.font.Get();
    }
  }
  ScopedHFont font(CreateFontW(FontPixelHeight(points, dpi_), 0, 0, 0,
                               wanted.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  if (!font) {
    throw Failure("The font \"" + Narrow(face) +
                  "\" could not be made: " + SystemText(GetLastError()));
  }
  const HFONT made = font.Get();
  fonts_.push_back({face, points, wanted.bold, std::move(font)});
  return made;
}

}  // namespace platform::win
