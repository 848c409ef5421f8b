// SPDX-License-Identifier: MIT
#pragma once
// The screen's dots per inch, by which layouts in twips and fonts in points become pixels.

namespace platform::win {

// Across the screen (LOGPIXELSX); 96, Windows' own default, when the screen will not say.
int ScreenDpi();

}  // namespace platform::win
