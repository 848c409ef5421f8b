// SPDX-License-Identifier: MIT
#pragma once
// A logger with a dialog open refuses incoming calls (RPC_E_CALL_REJECTED, or
// RPC_E_SERVERCALL_RETRYLATER). A refused call was never run, so it is safe to make again: this
// makes it again after a short wait, backing off, until the logger takes it or the action's
// patience has passed. The clock, the wait and the question to the operator are given, so the
// schedule can be tested.
//
// Why by hand, around each call, and not a client IMessageFilter whose RetryRejectedCall COM asks
// what to do: Wine never calls RetryRejectedCall. A refused call there simply fails at once with
// the busy code, whatever filter the client registered, so the retry, the patience and the
// operator's Retry or Cancel have to live here.
#include "platform/win/windows_api.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform::win {

// The two answers of a logger that is busy with something else.
bool IsBusyAnswer(HRESULT hr);
// The answers of a logger that is gone (it ended or crashed) during a call: RPC server
// unavailable, the call failed, the object disconnected. Never busy: no wait brings it back.
bool IsGoneAnswer(HRESULT hr);
std::string GoneText(const std::string& program, const std::string& what_was_cut, HRESULT hr);

struct BusySchedule {
  std::chrono::milliseconds first_wait{100};
  std::chrono::milliseconds longest_wait{1000};
  // One action's, from its first refusal: however many of its calls are refused, the last try
  // comes when it has passed.
  std::chrono::milliseconds patience{10000};
};

// What the program is doing when the logger turns it away. The start-up and a click ask the
// operator once their patience has passed; the loop's own push of a reading never asks.
enum class BusyAction { StartUp, Click, Push };

// The operator's Cancel of a busy wait: the action stops where it stood. Not an operating
// failure, so that no retry rule makes the action again and no report follows it.
class BusyCancelled : public std::runtime_error {
 public:
  BusyCancelled() : std::runtime_error("The operator gave up waiting for the busy logger.") {}
};

class BusyRetry {
 public:
  using Clock = std::function<std::chrono::milliseconds()>;
  using Wait = std::function<void(std::chrono::milliseconds)>;
  // Shows the text and answers true for Retry, false for Cancel.
  using Ask = std::function<bool(const std::string& text)>;

  // The steady clock, a wait that dispatches the thread's messages, no one to ask.
  BusyRetry();
  BusyRetry(BusySchedule schedule, Clock now, Wait wait, Ask ask = nullptr);

  // Makes the call, and again while it answers busy within the action's patience; returns its
  // last answer.
  HRESULT Run(const std::function<HRESULT()>& call) const;
  // The same, and when the logger stayed busy past the patience: an action that asks puts the
  // question (BusyQuestion) and on Retry waits another patience, on Cancel throws BusyCancelled;
  // the loop's push throws the Failure that says the logger is busy (BusyText), for its retry
  // rule to take.
  HRESULT RunOrReport(const std::function<HRESULT()>& call, const std::string& program,
                      const std::string& what_was_refused) const;

  // Begins an action with a patience of its own while it lives, and gives the one before back
  // after it (a click runs inside the loop's cycle).
  class ActionScope {
   public:
    ActionScope(const BusyRetry& retry, BusyAction action);
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

   private:
    const BusyRetry& retry_;
    BusyAction action_before_;
    std::optional<std::chrono::milliseconds> ends_before_;
  };
  // Begins a new action in place of the current one, for the loop's next cycle.
  void Begin(BusyAction action) const;

  const BusySchedule& Schedule() const { return schedule_; }

 private:
  struct State {
    BusyAction action = BusyAction::StartUp;
    // Set at the action's first refusal.
    std::optional<std::chrono::milliseconds> patience_ends;
  };

  BusySchedule schedule_;
  Clock now_;
  Wait wait_;
  Ask ask_;
  // Shared by the copies that the automation's objects hold: one action at a time.
  std::shared_ptr<State> state_;
};

// Waits while dispatching the thread's messages, so that the window repaints. The window's own
// wait (BusyWindow) adds its keys and QUIT.
void PumpingWait(std::chrono::milliseconds wait);

// What the operator reads when the loop's push gave up for now: what to do first, then what
// happened, then the system's words and the code.
std::string BusyText(const std::string& program, const std::string& what_was_refused,
                     const BusySchedule& schedule, HRESULT hr);
// The question after an action's patience, for its Retry and Cancel.
std::string BusyQuestion(const std::string& program, BusyAction action,
                         const std::string& what_was_refused, const BusySchedule& schedule,
                         HRESULT hr);

}  // namespace platform::win
