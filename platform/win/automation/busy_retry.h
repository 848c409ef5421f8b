// SPDX-License-Identifier: MIT
#pragma once
// A logger with a dialog open refuses incoming calls (RPC_E_CALL_REJECTED, or
// RPC_E_SERVERCALL_RETRYLATER). A refused call was never run, so it is safe to make again. What
// a refusal does depends on what the operator is doing:
// - the start-up and a click make the refused call again after a short wait, backing off, until
//   the logger takes it or the action's patience has passed; then they ask the operator, whose
//   Retry starts the action again from a fresh binding (BusyRestart) and whose Cancel stops it
//   (BusyCancelled);
// - the loop's own push of a reading never waits inside a call: a refusal fails the press at
//   once, and the loop's retry rule presses it again whole after its yield and sleep, so that a
//   logger restarted or a band changed meanwhile is met as it is then.
// The clock, the wait and the question to the operator are given, so the schedule can be tested.
//
// Why by hand, around each call, and not a client IMessageFilter whose RetryRejectedCall COM asks
// what to do: Wine never calls RetryRejectedCall. A refused call there simply fails at once with
// the busy code, whatever filter the client registered, so the retry, the patience and the
// operator's Retry or Cancel have to live here.
#include "platform/win/windows_api.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/failure.h"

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

// What the program is doing when the logger turns it away.
enum class BusyAction { StartUp, Click, Push };

// The operator's Cancel of a busy wait: the action stops where it stood. Not an operating
// failure, so that no retry rule makes the action again and no report follows it.
class BusyCancelled : public std::runtime_error {
 public:
  BusyCancelled() : std::runtime_error("The operator gave up waiting for the busy logger.") {}
};

// The operator's Retry: the action starts again from its first step, binding the logger anew,
// so that a logger restarted or a band changed while the question was up is met as it is now.
using BusyRestart = platform::ActionRestart;

// The action as the operator knows it, and the state its refusals leave: when the action was
// first refused, and when its current patience ends.
struct BusyActionState {
  BusyAction action = BusyAction::StartUp;
  std::string name;
  std::optional<std::chrono::milliseconds> first_refusal;
  std::optional<std::chrono::milliseconds> patience_ends;
};

class BusyRetry {
 public:
  using Clock = std::function<std::chrono::milliseconds()>;
  using Wait = std::function<void(std::chrono::milliseconds)>;
  // Shows the text and answers true for Retry, false for Cancel.
  using Ask = std::function<bool(const std::string& text)>;
  // Which answers count as a refusal.
  using RefusalTest = std::function<bool(HRESULT)>;

  BusyRetry(BusySchedule schedule, Clock now, Wait wait, Ask ask = nullptr);
  // One for the program, owned by its host; the automation's objects point at it.
  BusyRetry(const BusyRetry&) = delete;
  BusyRetry& operator=(const BusyRetry&) = delete;

  // Makes the call, and again while it answers a refusal within the action's patience; returns
  // its last answer. In the loop's push, the first answer.
  HRESULT Run(const std::function<HRESULT()>& call, const RefusalTest& refused = IsBusyAnswer);
  // Run, and when the last answer is still busy, GiveUp.
  HRESULT RunOrReport(const std::function<HRESULT()>& call, const std::string& program);
  // After a refusal that Run no longer waits out: the loop's push (and an action with no one to
  // ask) throws the Failure that says the logger is busy, for its retry rule to take; the
  // start-up and a click ask the operator, and throw BusyRestart for Retry, BusyCancelled for
  // Cancel.
  [[noreturn]] void GiveUp(HRESULT hr, const std::string& program);

  // Begins an action while it lives, and gives the one before back after it (a click runs inside
  // the loop's cycle). `name` is the action as the operator knows it ("Get Data"); the start-up
  // and the push are named by their kind. Every Retry within the scope is the same action: the
  // question says how long the logger has refused it in all.
  class ActionScope {
   public:
    ActionScope(BusyRetry& retry, BusyAction action, std::string name = "");
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

   private:
    BusyRetry& retry_;
    BusyActionState before_;
  };
  // Begins a new action in place of the current one: the start-up, then the loop's push.
  void Begin(BusyAction action);

 private:
  BusySchedule schedule_;
  Clock now_;
  Wait wait_;
  Ask ask_;
  BusyActionState state_;  // one action at a time
};

// The steady clock in milliseconds, as BusyRetry takes it.
std::chrono::milliseconds SteadyNow();

// What the operator reads when an action gave up for now: what to do first, then what happened,
// how long the logger has refused the action in all, then what the error means.
std::string BusyQuestion(const std::string& program, const BusyActionState& action,
                         std::chrono::milliseconds refused_for, HRESULT hr);
// What a busy answer means: the system's words where Windows has them, else our own; the code
// after them.
std::string BusyReason(HRESULT hr);

}  // namespace platform::win
