// SPDX-License-Identifier: MIT
#include "platform/win/program/click_relay.h"

#include <utility>

namespace platform::win {

void ClickRelay::OnClick(int control_id) {
  if (const Click click = TakeClick(control_id)) click.action();
}

Click ClickRelay::TakeClick(int control_id) {
  if (target_ == nullptr) return {};
  Click click = target_->TakeClick(control_id);
  if (!click) return click;
  click.action = [this, action = std::move(click.action), name = ButtonName(control_id)] {
    actions_.Run(ActionKind::Click, name, action);
  };
  return click;
}

void ClickRelay::OnCloseRequest() {
  if (target_ != nullptr) target_->OnCloseRequest();
}

bool ClickRelay::EndsProgram(int control_id) const {
  return target_ != nullptr && target_->EndsProgram(control_id);
}

std::string ClickRelay::ButtonName(int control_id) const {
  for (const ControlSpec& control : layout_.controls) {
    if (control.id == control_id && control.text != nullptr) return control.text;
  }
  return "";
}

}  // namespace platform::win
