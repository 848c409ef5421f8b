#include "platform/win/form_fonts.h"

#include <cmath>

#include "feed/failure.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

int FontPixelHeight(double points, int dpi) {
  return -static_cast<int>(std::lround(points * dpi / 72.0));
}

FormFonts::~FormFonts() {
  for (const Entry& entry : fonts_) DeleteObject(entry.font);
}

HFONT FormFonts::For(const FontSpec& spec) {
  const std::wstring face = spec.face != nullptr ? Widen(spec.face) : kDefaultFontFace;
  const double points = spec.points > 0 ? spec.points : kDefaultFontPoints;
  for (const Entry& entry : fonts_) {
    if (entry.face == face && entry.points == points && entry.bold == spec.bold) return entry.font;
  }
  HFONT font =
      CreateFontW(FontPixelHeight(points, dpi_), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE,
                  FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  if (font == nullptr) {
    throw feed::Failure("The font \"" + Narrow(face) +
                        "\" could not be made: " + SystemText(GetLastError()));
  }
  fonts_.push_back({face, points, spec.bold, font});
  return font;
}

}  // namespace platform::win
