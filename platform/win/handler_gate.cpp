// SPDX-License-Identifier: MIT
#include "platform/win/handler_gate.h"

#include <algorithm>
#include <exception>

#include "platform/win/failure_report.h"

namespace platform::win {

namespace {

// Sets a flag and gives it its value back however the scope is left.
class FlagHolder {
 public:
  explicit FlagHolder(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~FlagHolder() { flag_ = before_; }
  FlagHolder(const FlagHolder&) = delete;
  FlagHolder& operator=(const FlagHolder&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace

void HandlerGate::Deliver(const Event& event) {
  const bool ends = event.close || events_.EndsProgram(event.control_id);
  if ((pump_depth_ > 0 && !handler_running_) || (wait_depth_ > 0 && ends)) {
    Run(event);
    return;
  }
  if (std::find(deferred_.begin(), deferred_.end(), event) == deferred_.end()) {
    deferred_.push_back(event);
  }
}

void HandlerGate::RunDeferred() {
  if (handler_running_ || pump_depth_ > 0 || deferred_.empty()) return;
  std::vector<Event> batch;
  batch.swap(deferred_);
  for (const Event& event : batch) Run(event);
}

void HandlerGate::Run(const Event& event) {
  // The flag stays set while the failure is reported, so that nothing runs behind the report's
  // message box either.
  FlagHolder running(handler_running_);
  try {
    if (event.close) {
      events_.OnCloseRequest();
    } else {
      events_.OnClick(event.control_id);
    }
  } catch (const std::exception& e) {
    Fail(FailureText(e));
  } catch (...) {
    Fail("An unexpected error stopped the program.");
  }
}

void HandlerGate::Fail(const std::string& message) noexcept {
  if (on_failure_) on_failure_(message);
}

}  // namespace platform::win
