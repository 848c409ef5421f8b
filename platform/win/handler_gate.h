// SPDX-License-Identifier: MIT
#pragma once
// Keeps the window's handlers from running inside one another.
//
// A handler runs only from the loop's own message pump (the yield) and only when no other handler
// is running. Anything else that dispatches a click or a close request -- COM's modal loop while
// a cross-process call waits, a message box, the loop's own work -- only remembers it: once per
// control, in order of arrival. The remembered events run at the end of the next yield, after
// its queue is empty. A handler's exception never reaches the pump: it goes to the failure sink.
//
// The one exception is a wait for a busy logger (WaitScope): there the close request and the
// button that ends the program run at once, even inside the handler that waits, since they do
// nothing but end it; the other clicks are held as ever.
#include <functional>
#include <string>
#include <vector>

#include "platform/form.h"

namespace platform::win {

class HandlerGate {
 public:
  using FailureSink = std::function<void(const std::string& message)>;

  HandlerGate(FormEvents& events, FailureSink on_failure)
      : events_(events), on_failure_(std::move(on_failure)) {}
  HandlerGate(const HandlerGate&) = delete;
  HandlerGate& operator=(const HandlerGate&) = delete;

  void Click(int control_id) { Deliver({false, control_id}); }
  void CloseRequest() { Deliver({true, 0}); }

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

  // Marks the span of a wait for a busy logger, or of its question to the operator.
  class WaitScope {
   public:
    explicit WaitScope(HandlerGate& gate) : gate_(gate) { ++gate_.wait_depth_; }
    ~WaitScope() { --gate_.wait_depth_; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

   private:
    HandlerGate& gate_;
  };

  // Runs what was remembered so far, in order. Does nothing while a handler runs or a pump is
  // active; what arrives meanwhile waits for the next call.
  void RunDeferred();

 private:
  struct Event {
    bool close;
    int control_id;
    bool operator==(const Event& other) const {
      return close == other.close && control_id == other.control_id;
    }
  };

  void Deliver(const Event& event);
  void Run(const Event& event);
  void Fail(const std::string& message) noexcept;

  FormEvents& events_;
  FailureSink on_failure_;
  int pump_depth_ = 0;
  int wait_depth_ = 0;
  bool handler_running_ = false;
  std::vector<Event> deferred_;
};

}  // namespace platform::win
