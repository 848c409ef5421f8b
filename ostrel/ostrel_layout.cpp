// SPDX-License-Identifier: MIT
#include "ostrel/ostrel_layout.h"

#include "station/station_fonts.h"

namespace ostrel {

using platform::Align;
using platform::ControlKind;
using station::kDisplayFont;
using station::kLabelFont;
using station::kWindowFont;

const platform::FormLayout& OstrelLayout() {
  // Listed in tab order; the labels take no focus and come last. The caption boxes are ordinary
  // text boxes in the default style here.
  // clang-format off: one control a row reads best as a table
  static const platform::FormLayout layout{
      "Form1",
      7155,
      4065,
      {
          {"Text1", kReadingBox, ControlKind::TextBox, "", 1200, 720, 2775, 615, Align::Center,
           kDisplayFont, false},
          {"Command1", kQuitButton, ControlKind::Button, "QUIT", 3120, 120, 735, 495, Align::Center,
           kWindowFont, false},
          {"Text2", kSevenDigitBox, ControlKind::TextBox, "", 1200, 1440, 2775, 615, Align::Center,
           kDisplayFont, false},
          {"Command2", kReSendButton, ControlKind::Button, "ReSend", 1200, 120, 975, 495,
           Align::Center, kWindowFont, false},
          {"Command3", kGetDataButton, ControlKind::Button, "Get Data", 240, 2280, 1095, 735,
           Align::Center, kWindowFont, false},
          {"Text3", kBearingBox, ControlKind::TextBox, "", 3600, 2400, 2535, 735, Align::Center,
           kDisplayFont, false},
          {"Text4", kBandBox, ControlKind::TextBox, "", 3600, 3360, 2535, 615, Align::Center,
           kDisplayFont, false},
          {"Text5", kReceiveBox, ControlKind::TextBox, "", 4080, 1080, 3015, 735, Align::Center,
           kDisplayFont, false},
          {"Command4", kSetRigButton, ControlKind::Button, "Set Rig", 1920, 2280, 1095, 855,
           Align::Center, kWindowFont, false},
          {"Text6", kAzimuthEntry, ControlKind::TextBox, "", 4320, 120, 1575, 855, Align::Left,
           kWindowFont, false},
          {"Text8", kAzimuthCaptionBox, ControlKind::TextBox, "Enter Az", 6000, 120, 735, 375,
           Align::Left, kWindowFont, false, "Text6"},
          {"Text9", kFreqCaptionBox, ControlKind::TextBox, "Freq", 6360, 1920, 615, 375,
           Align::Left, kWindowFont, false, "Text5"},
          {"Text10", kBearingCaptionBox, ControlKind::TextBox, "Bearing", 6360, 2640, 735, 375,
           Align::Left, kWindowFont, false, "Text3"},
          {"Text11", kBandCaptionBox, ControlKind::TextBox, "Band", 6360, 3600, 735, 375,
           Align::Left, kWindowFont, false, "Text4"},
          {"Label1", kInLabel, ControlKind::Label, "In", 480, 840, 495, 375, Align::Center,
           kLabelFont, false, "Text1"},
          {"Label2", kOutLabel, ControlKind::Label, "Out", 480, 1560, 615, 375, Align::Center,
           kLabelFont, false, "Text2"},
      }};
  // clang-format on
  return layout;
}

}  // namespace ostrel
