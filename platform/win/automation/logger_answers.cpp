// SPDX-License-Identifier: MIT
#include "platform/win/automation/logger_answers.h"

#include <algorithm>

#include "platform/win/system_text.h"

namespace platform::win {

namespace {

using std::chrono::milliseconds;

// Whole seconds, as an operator reads a wait; never "0 s" for a refusal that happened.
std::string SecondsText(milliseconds span) {
  const long long seconds = std::max<long long>(1, (span.count() + 500) / 1000);
  return std::to_string(seconds) + " s";
}

}  // namespace

bool IsBusyAnswer(HRESULT hr) {
  return hr == RPC_E_CALL_REJECTED || hr == RPC_E_SERVERCALL_RETRYLATER;
}

bool IsGoneAnswer(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
         hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) || hr == RPC_E_DISCONNECTED;
}

std::string GoneText(const std::string& program, const std::string& what_was_cut, HRESULT hr) {
  return "Start the logger, then start " + program + " again. The logger is gone: it ended or " +
         "stopped answering during " + what_was_cut + ". " +
         SystemTextAndCode(static_cast<unsigned long>(hr));
}

std::string CheckTheLogger(const std::string& program) {
  return "Check that the logger is the one " + program + " works with and that nothing in it is " +
         "waiting for you, then start " + program + " again. ";
}

std::string ActionName(const std::string& program, const ActionState& action) {
  switch (action.kind) {
    case ActionKind::StartUp: return program + "'s start-up";
    case ActionKind::Click:
      return action.name.empty() ? "what you clicked in " + program : program + "'s " + action.name;
    case ActionKind::Push: return program + "'s push of the reading";
  }
  return program;
}

std::string BusyQuestion(const std::string& program, const ActionState& action,
                         milliseconds refused_for, HRESULT hr) {
  const std::string what_to_do =
      "Finish or close what is open in the logger (a dialog, say), then click Retry. ";
  const std::string refused = "The logger is busy: it has refused " + ActionName(program, action) +
                              " for " + SecondsText(refused_for) + " in all. " + BusyReason(hr);
  if (action.kind == ActionKind::StartUp) {
    return what_to_do + "Cancel ends " + program + ". " + refused;
  }
  if (action.taken.empty()) {
    return what_to_do + "Cancel leaves what you clicked undone, and " + program +
           " keeps running. " + refused;
  }
  // A write went through before a later call was refused: the logger holds it whatever the
  // operator answers, and the question says so before what each answer does from there.
  return "The logger has taken " + action.taken + "; reading it back was refused. " + what_to_do +
         "Retry makes " + action.name + " again from the start and sends " + action.taken +
         " again. Cancel leaves the logger with " + action.taken +
         " without reading it back, and " + program + " keeps running. " + refused;
}

std::string BusyReason(HRESULT hr) {
  const auto code = static_cast<unsigned long>(hr);
  const std::string system = SystemWords(code);
  if (!system.empty()) return system + " (" + ErrorCodeText(code) + ")";
  // Wine has no words for the busy codes; these are what they mean to the operator.
  switch (hr) {
    case RPC_E_CALL_REJECTED:
      return "The logger turned the call away (" + ErrorCodeText(code) + ").";
    case RPC_E_SERVERCALL_RETRYLATER:
      return "The logger asked to be called again later (" + ErrorCodeText(code) + ").";
    case E_NOINTERFACE:
      return "The logger did not hand out its automation interface (" + ErrorCodeText(code) + ").";
    default: return "The system has no words for " + ErrorCodeText(code) + ".";
  }
}

}  // namespace platform::win
