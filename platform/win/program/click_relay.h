// SPDX-License-Identifier: MIT
#pragma once
// The window's events, passed on to the program once it exists (the window is made first, and
// nothing can click before the start-up shows it). Each click runs as an action of its own for a
// busy logger, named by its button's caption: a patience of its own, started again on the
// operator's Retry; Cancel leaves it undone and the program running.
#include <string>

#include "platform/actions.h"
#include "platform/form.h"
#include "platform/layout.h"

namespace platform::win {

class ClickRelay : public FormEvents {
 public:
  ClickRelay(ActionRunner& actions, const FormLayout& layout)
      : actions_(actions), layout_(layout) {}
  void Attach(FormEvents& target) { target_ = &target; }

  void OnClick(int control_id) override;
  Click TakeClick(int control_id) override;
  void OnCloseRequest() override;
  bool EndsProgram(int control_id) const override;

 private:
  std::string ButtonName(int control_id) const;

  ActionRunner& actions_;
  const FormLayout& layout_;
  FormEvents* target_ = nullptr;
};

}  // namespace platform::win
