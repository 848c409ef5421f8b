// SPDX-License-Identifier: MIT
#pragma once
// The two windows as the station knows them, written out by hand control by control: what the
// tests hold the programs' own layout tables and real windows to. Rows stand in screen order,
// not in tab order, so that they read like the forms they describe.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/layout.h"

namespace expected {

enum class Kind { kTextBox, kLabel, kButton };

struct Font {
  const char* face;
  double points;
  bool bold;
};

// What a control that asks for nothing else is drawn in.
inline constexpr Font kFormDefault{"MS Sans Serif", 8, false};
// The big readouts, the "In" and "Out" labels, and Vantic's caption boxes.
inline constexpr Font kDisplay{"MS Sans Serif", 18, true};
inline constexpr Font kLabelFont{"MS Sans Serif", 12, true};
inline constexpr Font kCaptionFont{"MS Sans Serif", 9.75, true};

struct Control {
  const char* name;
  Kind kind;
  const char* text;              // as the window is built, before the program fills a box
  int left, top, width, height;  // twips
  bool centred;                  // buttons always centre their captions
  Font font;
  bool caption_box;  // a text box drawn borderless on the button-face colour
};

struct Window {
  const char* caption;
  int client_width, client_height;  // twips
  std::vector<Control> controls;
  std::vector<const char*> tab_order;  // every control that takes focus; focus starts on the first
};

inline const Window& Vantic() {
  static const Window window{
      "Vantic Interface",
      4095,
      3060,
      {
          {"Text11", Kind::kTextBox, "Band", 120, 120, 735, 375, true, kCaptionFont, true},
          {"Text4", Kind::kTextBox, "", 840, 0, 975, 735, true, kDisplay, false},
          {"Command3", Kind::kButton, "Get Data", 1800, 0, 735, 735, true, kFormDefault, false},
          {"Command4", Kind::kButton, "Set Rig", 2520, 0, 735, 735, true, kFormDefault, false},
          {"Command1", Kind::kButton, "QUIT", 3240, 0, 735, 735, true, kFormDefault, false},
          {"Label1", Kind::kLabel, "In", 360, 840, 495, 375, true, kLabelFont, false},
          {"Text1", Kind::kTextBox, "", 1200, 720, 2775, 615, true, kDisplay, false},
          {"Label2", Kind::kLabel, "Out", 240, 1560, 615, 375, true, kLabelFont, false},
          {"Text2", Kind::kTextBox, "", 1200, 1440, 2775, 615, true, kDisplay, false},
          {"Text9", Kind::kTextBox, "Freq", 240, 2400, 615, 375, true, kCaptionFont, true},
          {"Text5", Kind::kTextBox, "", 1200, 2160, 2775, 735, true, kDisplay, false},
      },
      {"Text1", "Command1", "Text2", "Command3", "Text4", "Text5", "Command4", "Text9", "Text11"}};
  return window;
}

// Ostrel's caption boxes (Text8 to Text11) are ordinary text boxes.
inline const Window& Ostrel() {
  static const Window window{
      "Form1",
      7155,
      4065,
      {
          {"Command2", Kind::kButton, "ReSend", 1200, 120, 975, 495, true, kFormDefault, false},
          {"Command1", Kind::kButton, "QUIT", 3120, 120, 735, 495, true, kFormDefault, false},
          {"Text6", Kind::kTextBox, "", 4320, 120, 1575, 855, false, kFormDefault, false},
          {"Text8", Kind::kTextBox, "Enter Az", 6000, 120, 735, 375, false, kFormDefault, false},
          {"Label1", Kind::kLabel, "In", 480, 840, 495, 375, true, kLabelFont, false},
          {"Text1", Kind::kTextBox, "", 1200, 720, 2775, 615, true, kDisplay, false},
          {"Text5", Kind::kTextBox, "", 4080, 1080, 3015, 735, true, kDisplay, false},
          {"Label2", Kind::kLabel, "Out", 480, 1560, 615, 375, true, kLabelFont, false},
          {"Text2", Kind::kTextBox, "", 1200, 1440, 2775, 615, true, kDisplay, false},
          {"Text9", Kind::kTextBox, "Freq", 6360, 1920, 615, 375, false, kFormDefault, false},
          {"Command3", Kind::kButton, "Get Data", 240, 2280, 1095, 735, true, kFormDefault, false},
          {"Command4", Kind::kButton, "Set Rig", 1920, 2280, 1095, 855, true, kFormDefault, false},
          {"Text3", Kind::kTextBox, "", 3600, 2400, 2535, 735, true, kDisplay, false},
          {"Text10", Kind::kTextBox, "Bearing", 6360, 2640, 735, 375, false, kFormDefault, false},
          {"Text4", Kind::kTextBox, "", 3600, 3360, 2535, 615, true, kDisplay, false},
          {"Text11", Kind::kTextBox, "Band", 6360, 3600, 735, 375, false, kFormDefault, false},
      },
      {"Text1", "Command1", "Text2", "Command2", "Command3", "Text3", "Text4", "Text5", "Command4",
       "Text6", "Text8", "Text9", "Text10", "Text11"}};
  return window;
}

// The id a program's table gives the named control; 0 when it has none of that name.
inline int IdIn(const platform::FormLayout& layout, const std::string& name) {
  for (const platform::ControlSpec& item : layout.controls) {
    if (item.name != nullptr && item.name == name) return item.id;
  }
  return 0;
}

// The name a program's table gives the control with that id; "(none)" when it has none.
inline std::string NameIn(const platform::FormLayout& layout, int id) {
  for (const platform::ControlSpec& item : layout.controls) {
    if (item.id == id) return item.name != nullptr ? item.name : "(unnamed)";
  }
  return "(none)";
}

// The pixels a length in twips takes at the given dots per inch, to the nearest.
inline int Pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

// How the names in a program's table differ from the expected window's: "" when they are the
// same set, each once; otherwise e.g. "missing Text5; extra Text7; twice Text1".
inline std::string NameDifference(const platform::FormLayout& layout, const Window& want) {
  std::vector<std::string> have;
  for (const platform::ControlSpec& item : layout.controls) {
    have.push_back(item.name != nullptr ? item.name : "(unnamed)");
  }
  std::vector<std::string> wanted;
  for (const Control& control : want.controls) wanted.push_back(control.name);
  std::string missing, extra, twice;
  for (const std::string& name : wanted) {
    if (std::count(have.begin(), have.end(), name) == 0) missing += " " + name;
  }
  for (auto at = have.begin(); at != have.end(); ++at) {
    if (std::count(wanted.begin(), wanted.end(), *at) == 0) extra += " " + *at;
    // Named once, at the last of its rows.
    if (std::count(have.begin(), have.end(), *at) > 1 &&
        std::find(at + 1, have.end(), *at) == have.end()) {
      twice += " " + *at;
    }
  }
  std::string out;
  auto add = [&out](const char* what, const std::string& names) {
    if (names.empty()) return;
    out += (out.empty() ? "" : "; ") + std::string(what) + names;
  };
  add("missing", missing);
  add("extra", extra);
  add("twice", twice);
  return out;
}

}  // namespace expected
