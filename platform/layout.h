// SPDX-License-Identifier: MIT
#pragma once
// A window described as data: sizes in twips (1440 to the inch), fonts in points.
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind { TextBox, Label, Button };
enum class Align { Left, Center };

struct FontSpec {
  const char* face = nullptr;  // nullptr: the window's default font
  double points = 0;
  bool bold = false;
};

struct ControlSpec {
  const char* name;
  int id;  // never IDOK (1) or IDCANCEL (2): the dialog manager sends those for Enter and Escape
  ControlKind kind;
  const char* text;
  int left, top, width, height;  // twips
  Align align;
  FontSpec font;
  bool caption_box;  // borderless text box on the button-face colour
  // The text box this label or caption box stands for, by name: a screen reader gives that box
  // this control's text as its name.
  const char* captions = nullptr;
};

struct FormLayout {
  const char* caption;
  int client_width, client_height;  // twips
  // In tab order; labels (which take no focus) may stand anywhere.
  std::vector<ControlSpec> controls;
};

// The control the table names `name` (a caption's `captions` names its box); nullptr when none.
inline const ControlSpec* FindControl(const FormLayout& layout, std::string_view name) {
  for (const ControlSpec& item : layout.controls) {
    if (item.name != nullptr && item.name == name) return &item;
  }
  return nullptr;
}

// Twips to pixels at the given dots per inch, rounded to nearest.
inline int TwipsToPixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

}  // namespace platform
