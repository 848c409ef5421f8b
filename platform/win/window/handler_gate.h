// SPDX-License-Identifier: MIT
#pragma once
// Keeps the window's handlers from running inside one another.
//
// A handler runs only from the loop's own message pump (the yield) and only when no other handler
// is running. Anything else that dispatches a click -- COM's wait while a cross-process call is
// out, a wait for a busy logger, a message box, the loop's own work -- only remembers it, made
// into what it will do as it arrives (FormEvents::TakeClick). The remembered clicks run in the
// order they came at the end of the next yield, after its queue is empty; the same click repeated
// back to back (the same button, and what it read of the window the same) is remembered once,
// as its latest. A handler's exception never reaches the pump: it goes to the failure sink.
//
// The close request and the button that ends the program run at once wherever they arrive, even
// inside a handler that waits for the logger, since they do nothing but end it.
#include <deque>
#include <functional>
#include <string>

#include "platform/form.h"

namespace platform::win {

class HandlerGate {
 public:
  using FailureSink = std::function<void(const std::string& message)>;

  HandlerGate(FormEvents& events, FailureSink on_failure)
      : events_(events), on_failure_(std::move(on_failure)) {}
  HandlerGate(const HandlerGate&) = delete;
  HandlerGate& operator=(const HandlerGate&) = delete;

  void Click(int control_id);
  void CloseRequest();

  // Marks the span of a yield's message pump. Pumps may nest (a handler that yields).
  class PumpScope {
   public:
    explicit PumpScope(HandlerGate& gate) : gate_(gate) { ++gate_.pump_depth_; }
    ~PumpScope() { --gate_.pump_depth_; }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;

   private:
    HandlerGate& gate_;
  };

  // Runs what was remembered, in order, and what is remembered while those run, behind them.
  // Does nothing while a handler runs or a pump is active.
  void RunDeferred();

 private:
  struct Event {
    int control_id;
    platform::Click click;
  };

  bool MayRunNow() const { return pump_depth_ > 0 && !handler_running_; }
  void Run(const std::function<void()>& action);
  void Fail(const std::string& message) noexcept;

  FormEvents& events_;
  FailureSink on_failure_;
  int pump_depth_ = 0;
  bool handler_running_ = false;
  std::deque<Event> deferred_;
};

}  // namespace platform::win
