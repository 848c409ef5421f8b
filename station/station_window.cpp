// SPDX-License-Identifier: MIT
#include "station/station_window.h"

#include "platform/failure.h"

namespace station {

namespace {

// Runs the action again from its first step for as long as the operator answers Retry.
template <class Action>
void MadeAgainOnRetry(const Action& action) {
  for (;;) {
    try {
      action();
      return;
    } catch (const platform::ActionRestart&) {
    }
  }
}

}  // namespace

void StationWindow::StartUp() {
  form_.Show();
  PrepareFirstBinding();
  MadeAgainOnRetry([this] { GetData(); });
}

void StationWindow::RunLoop() {
  feed::PollLoop(host_, *this).Run();  // its freqold starts empty: the first reading is a change
}

std::function<void()> StationWindow::TakeClick(int control_id) {
  std::function<void()> action = ClickAction(control_id);
  if (!action) return action;
  return [action = std::move(action)] { MadeAgainOnRetry(action); };
}

std::function<void()> StationWindow::ClickAction(int control_id) {
  return [this, control_id] { OnClick(control_id); };
}

void StationWindow::OnClick(int control_id) {
  if (control_id == buttons_.quit) {
    Quit();
  } else if (control_id == buttons_.get_data) {
    GetData();
  } else {
    OnButton(control_id);
  }
}

void StationWindow::GetData() {
  link_.BindLogger();
  link_.RefreshFromLogger();
  ShowLoggerValues();
}

void StationWindow::Quit() {
  host_.CloseAllFiles();
  form_.Close();
  host_.EndProcess(0);
}

}  // namespace station
