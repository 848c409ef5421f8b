// SPDX-License-Identifier: MIT
#include "platform/win/window/handler_gate.h"

#include <exception>

#include "platform/kept_value.h"
#include "platform/win/process/failure_report.h"

namespace platform::win {

void HandlerGate::Click(int control_id) {
  platform::Click click;
  try {
    click = events_.TakeClick(control_id);
  } catch (const std::exception& e) {
    Fail(FailureText(e));
    return;
  }
  if (!click) return;
  if (events_.EndsProgram(control_id) || MayRunNow()) {
    Run(click.action);
    return;
  }
  // The same click again, back to back, is one: a second Set Rig with another azimuth is not.
  if (!deferred_.empty() && deferred_.back().control_id == control_id &&
      deferred_.back().click.input == click.input) {
    deferred_.back().click = std::move(click);
    return;
  }
  deferred_.push_back({control_id, std::move(click)});
}

void HandlerGate::CloseRequest() {
  Run([this] { events_.OnCloseRequest(); });
}

void HandlerGate::RunDeferred() {
  if (handler_running_ || pump_depth_ > 0) return;
  // One at a time from the front: a click that arrives while these run goes behind them.
  while (!deferred_.empty()) {
    const std::function<void()> action = std::move(deferred_.front().click.action);
    deferred_.pop_front();
    Run(action);
  }
}

void HandlerGate::Run(const std::function<void()>& action) {
  // The flag stays set while the failure is reported, so that nothing runs behind the report's
  // message box either.
  const KeptValue running(handler_running_);
  handler_running_ = true;
  try {
    action();
  } catch (const std::exception& e) {
    Fail(FailureText(e));
  } catch (...) {
    Fail(kUnexpectedFailure);
  }
}

void HandlerGate::Fail(const std::string& message) noexcept {
  if (on_failure_) on_failure_(message);
}

}  // namespace platform::win
