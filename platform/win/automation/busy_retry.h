// SPDX-License-Identifier: MIT
#pragma once
// The wait for a busy logger. A logger with a dialog open refuses incoming calls
// (RPC_E_CALL_REJECTED, or RPC_E_SERVERCALL_RETRYLATER). What a refusal does depends on the
// action in progress (platform/actions.h):
// - the start-up and a click make the refused call again after a short wait, backing off, until
//   the logger takes it or the action's patience has passed; then they ask the operator, whose
//   Retry starts the action again from a fresh binding (ActionRestart) and whose Cancel stops it
//   (ActionCancelled), both for the action runner to take;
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
#include <string>

#include "platform/actions.h"
#include "platform/win/automation/logger_answers.h"

namespace platform::win {

struct BusySchedule {
  std::chrono::milliseconds first_wait{100};
  std::chrono::milliseconds longest_wait{1000};
  // One action's, from its first refusal: however many of its calls are refused, the last try
  // comes when it has passed.
  std::chrono::milliseconds patience{10000};
};

class BusyRetry {
 public:
  using Clock = std::function<std::chrono::milliseconds()>;
  using Wait = std::function<void(std::chrono::milliseconds)>;
  // Shows the text and answers true for Retry, false for Cancel.
  using Ask = std::function<bool(const std::string& text)>;
  // Which answers count as a refusal.
  using RefusalTest = std::function<bool(HRESULT)>;

  // The actions are the program's runner, whose action in progress each refusal is counted to.
  BusyRetry(BusySchedule schedule, Clock now, Wait wait, Ask ask, ActionRunner& actions);
  BusyRetry(const BusyRetry&) = delete;
  BusyRetry& operator=(const BusyRetry&) = delete;

  // Makes the call, and again while it answers a refusal within the action's patience; returns
  // its last answer. In the loop's push, the first answer.
  HRESULT Run(const std::function<HRESULT()>& call, const RefusalTest& refused = IsBusyAnswer);
  // Run, and when the last answer is still busy, GiveUp.
  HRESULT RunOrReport(const std::function<HRESULT()>& call, const std::string& program);
  // After a refusal that Run no longer waits out: the loop's push (and an action with no one to
  // ask) throws the Failure that says the logger is busy, for its retry rule to take; the
  // start-up and a click ask the operator, and throw ActionRestart for Retry, ActionCancelled for
  // Cancel.
  [[noreturn]] void GiveUp(HRESULT hr, const std::string& program);

 private:
  BusySchedule schedule_;
  Clock now_;
  Wait wait_;
  Ask ask_;
  ActionRunner& actions_;
};

// The steady clock in milliseconds, as BusyRetry takes it.
std::chrono::milliseconds SteadyNow();

}  // namespace platform::win
