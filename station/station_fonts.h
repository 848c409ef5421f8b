// SPDX-License-Identifier: MIT
#pragma once
// The fonts of both windows' layouts, said once: the classic face at the sizes the boxes use.
#include "platform/layout.h"

namespace station {

inline constexpr const char* kClassicFace = "MS Sans Serif";

inline constexpr platform::FontSpec kDisplayFont{kClassicFace, 18, true};    // the display boxes
inline constexpr platform::FontSpec kLabelFont{kClassicFace, 12, true};      // "In" and "Out"
inline constexpr platform::FontSpec kCaptionFont{kClassicFace, 9.75, true};  // Vantic's captions
inline constexpr platform::FontSpec kWindowFont{};  // the window's default font

}  // namespace station
