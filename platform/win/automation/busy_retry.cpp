// SPDX-License-Identifier: MIT
#include "platform/win/automation/busy_retry.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/win/system_text.h"

namespace platform::win {

namespace {

using std::chrono::milliseconds;

// Whole seconds, as an operator reads a wait; never "0 s" for a refusal that happened.
std::string SecondsText(milliseconds span) {
  const long long seconds = std::max<long long>(1, (span.count() + 500) / 1000);
  return std::to_string(seconds) + " s";
}

std::string ActionName(const std::string& program, const BusyActionState& action) {
  switch (action.action) {
    case BusyAction::StartUp: return program + "'s start-up";
    case BusyAction::Click:
      return action.name.empty() ? "what you clicked in " + program : program + "'s " + action.name;
    case BusyAction::Push: return program + "'s push of the reading";
  }
  return program;
}

}  // namespace

milliseconds SteadyNow() {
  return std::chrono::duration_cast<milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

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

BusyRetry::BusyRetry(BusySchedule schedule, Clock now, Wait wait, Ask ask)
    : schedule_(schedule), now_(std::move(now)), wait_(std::move(wait)), ask_(std::move(ask)) {}

HRESULT BusyRetry::Run(const std::function<HRESULT()>& call, const RefusalTest& refused) {
  HRESULT hr = call();
  if (!refused(hr)) return hr;
  BusyActionState& state = state_;
  // The push is pressed again whole by the loop's rule, from a fresh binding.
  if (state.action == BusyAction::Push) return hr;
  const milliseconds first = now_();
  if (!state.first_refusal) state.first_refusal = first;
  if (!state.patience_ends) state.patience_ends = first + schedule_.patience;
  milliseconds next_wait = schedule_.first_wait;
  for (;;) {
    const milliseconds left = *state.patience_ends - now_();
    if (left <= milliseconds(0)) return hr;
    // The last wait is cut short so that the last try comes as the patience ends.
    wait_(std::min(next_wait, left));
    hr = call();
    if (!refused(hr)) return hr;
    next_wait = std::min(next_wait * 2, schedule_.longest_wait);
  }
}

HRESULT BusyRetry::RunOrReport(const std::function<HRESULT()>& call, const std::string& program) {
  const HRESULT hr = Run(call);
  if (IsBusyAnswer(hr)) GiveUp(hr, program);
  return hr;
}

void BusyRetry::GiveUp(HRESULT hr, const std::string& program) {
  BusyActionState& state = state_;
  if (state.action == BusyAction::Push || !ask_) {
    throw Failure("The logger is busy: it refused " + ActionName(program, state) + ". " +
                  BusyReason(hr));
  }
  const milliseconds now = now_();
  const milliseconds refused_for = now - state.first_refusal.value_or(now);
  if (!ask_(BusyQuestion(program, state, refused_for, hr))) throw BusyCancelled();
  // Another patience from the next refusal; the time refused so far still counts in the words.
  state.patience_ends.reset();
  throw BusyRestart();
}

BusyRetry::ActionScope::ActionScope(BusyRetry& retry, BusyAction action, std::string name)
    : retry_(retry), before_(retry.state_) {
  retry_.state_ = BusyActionState{action, std::move(name), std::nullopt, std::nullopt};
}

BusyRetry::ActionScope::~ActionScope() { retry_.state_ = before_; }

void BusyRetry::Begin(BusyAction action) {
  state_ = BusyActionState{action, "", std::nullopt, std::nullopt};
}

std::string BusyQuestion(const std::string& program, const BusyActionState& action,
                         milliseconds refused_for, HRESULT hr) {
  const std::string cancel =
      action.action == BusyAction::StartUp
          ? "Cancel ends " + program + "."
          : "Cancel leaves what you clicked undone, and " + program + " keeps running.";
  return "Finish or close what is open in the logger (a dialog, say), then click Retry. " + cancel +
         " The logger is busy: it has refused " + ActionName(program, action) + " for " +
         SecondsText(refused_for) + " in all. " + BusyReason(hr);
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
