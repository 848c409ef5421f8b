// SPDX-License-Identifier: MIT
#include "vantic/vantic_layout.h"

#include "station/station_fonts.h"

namespace vantic {

using platform::Align;
using platform::ControlKind;
using station::kCaptionFont;
using station::kDisplayFont;
using station::kLabelFont;
using station::kWindowFont;

// Describes the Vantic window as a table that the entry point hands to the program start-up. The
// table is built on the first call and lives until the program ends, so the returned reference
// stays valid and callers share one copy. The ids are the ones VanticForm uses to fill its boxes
// and to recognise the Set Rig button, so a row must keep its id for the form to reach it. The
// rows for Freq, Band, In and Out end with the name of another control, such as Text5 for Freq, so
// renaming that control means changing both rows.
const platform::FormLayout& VanticLayout() {
  // Listed in tab order; the labels take no focus and come last.
  // clang-format off: one control a row reads best as a table
  static const platform::FormLayout layout{
      "Vantic Interface",
      4095,
      3060,
      {
          {"Text1", kReadingBox, ControlKind::TextBox, "", 1200, 720, 2775, 615, Align::Center,
           kDisplayFont, false},
          {"Command1", kQuitButton, ControlKind::Button, "QUIT", 3240, 0, 735, 735, Align::Center,
           kWindowFont, false},
          {"Text2", kPushedBox, ControlKind::TextBox, "", 1200, 1440, 2775, 615, Align::Center,
           kDisplayFont, false},
          {"Command3", kGetDataButton, ControlKind::Button, "Get Data", 1800, 0, 735, 735,
           Align::Center, kWindowFont, false},
          {"Text4", kBandBox, ControlKind::TextBox, "", 840, 0, 975, 735, Align::Center,
           kDisplayFont, false},
          {"Text5", kReceiveBox, ControlKind::TextBox, "", 1200, 2160, 2775, 735, Align::Center,
           kDisplayFont, false},
          {"Command4", kSetRigButton, ControlKind::Button, "Set Rig", 2520, 0, 735, 735,
           Align::Center, kWindowFont, false},
          {"Text9", kFreqCaptionBox, ControlKind::TextBox, "Freq", 240, 2400, 615, 375,
           Align::Center, kCaptionFont, true, "Text5"},
          {"Text11", kBandCaptionBox, ControlKind::TextBox, "Band", 120, 120, 735, 375,
           Align::Center, kCaptionFont, true, "Text4"},
          {"Label1", kInLabel, ControlKind::Label, "In", 360, 840, 495, 375, Align::Center,
           kLabelFont, false, "Text1"},
          {"Label2", kOutLabel, ControlKind::Label, "Out", 240, 1560, 615, 375, Align::Center,
           kLabelFont, false, "Text2"},
      }};
  // clang-format on
  return layout;
}

}  // namespace vantic
