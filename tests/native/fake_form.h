// SPDX-License-Identifier: MIT
#pragma once
// The window as the program's handlers see it: boxes that hold text, message boxes recorded.
#include <map>
#include <string>
#include <vector>

#include "platform/form.h"

namespace station_test {

class FakeForm : public platform::Form {
 public:
  void Show() override { shown = true; }
  void SetText(int control_id, const std::string& text) override { texts[control_id] = text; }
  std::string GetText(int control_id) override { return texts[control_id]; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Close() override { closed = true; }
  std::string DecimalSeparator() override { return decimal_separator; }

  std::string Text(int control_id) const {
    auto it = texts.find(control_id);
    return it == texts.end() ? "" : it->second;
  }

  bool shown = false;
  bool closed = false;
  std::string decimal_separator = ".";
  std::map<int, std::string> texts;
  std::vector<std::string> messages;
};

}  // namespace station_test
