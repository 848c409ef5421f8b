// SPDX-License-Identifier: MIT
#include "platform/win/busy_retry.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/win/busy_window.h"
#include "platform/win/system_text.h"

namespace platform::win {

namespace {

using std::chrono::milliseconds;

// Counts from the steady clock's own epoch, so only differences between two readings mean
// anything, and setting the system time during a wait does not move the deadline.
milliseconds SteadyNow() {
  return std::chrono::duration_cast<milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// Whole seconds print as seconds, the rest as milliseconds: 10000 gives "10 s", 1500 gives "1500
// ms".
std::string DurationText(milliseconds span) {
  if (span.count() % 1000 == 0) return std::to_string(span.count() / 1000) + " s";
  return std::to_string(span.count()) + " ms";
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

BusyRetry::BusyRetry() : BusyRetry(BusySchedule{}, SteadyNow, PumpingWait) {}

BusyRetry::BusyRetry(BusySchedule schedule, Clock now, Wait wait, Ask ask)
    : schedule_(schedule),
      now_(std::move(now)),
      wait_(std::move(wait)),
      ask_(std::move(ask)),
      state_(std::make_shared<State>()) {}

// With the default schedule and calls that take no time, the waits are 100, 200, 400 and 800 ms,
// eight of 1000 ms, then a last one cut to 500 ms, which makes 10000 in all. The first call is
// made even when the action's patience has already passed.
HRESULT BusyRetry::Run(const std::function<HRESULT()>& call) const {
  HRESULT hr = call();
  if (!IsBusyAnswer(hr)) return hr;
  State& state = *state_;
  // Set once per action, so a later refused call gets only what earlier ones left. Once that is
  // used up, it returns busy after a single try.
  if (!state.patience_ends) state.patience_ends = now_() + schedule_.patience;
  milliseconds next_wait = schedule_.first_wait;
  for (;;) {
    const milliseconds left = *state.patience_ends - now_();
    if (left <= milliseconds(0)) return hr;
    // The last wait is cut short so that the last try comes as the patience ends.
    wait_(std::min(next_wait, left));
    hr = call();
    if (!IsBusyAnswer(hr)) return hr;
    next_wait = std::min(next_wait * 2, schedule_.longest_wait);
  }
}

// Each turn is one full patience spent in Run. Answers other than busy, failures included, go back
// to the caller to judge.
HRESULT BusyRetry::RunOrReport(const std::function<HRESULT()>& call, const std::string& program,
                               const std::string& what_was_refused) const {
  for (;;) {
    const HRESULT hr = Run(call);
    if (!IsBusyAnswer(hr)) return hr;
    const BusyAction action = state_->action;
    // Without an ask_ to call, a start-up or a click throws the same Failure as a push.
    if (action == BusyAction::Push || !ask_) {
      throw Failure(BusyText(program, what_was_refused, schedule_, hr));
    }
    if (!ask_(BusyQuestion(program, action, what_was_refused, schedule_, hr))) {
      throw BusyCancelled();
    }
    // Retry: another patience from now, for the call that was refused and the rest after it.
    state_->patience_ends = now_() + schedule_.patience;
  }
}

// The current action and its deadline are saved in the initializers, before Begin overwrites both.
// Nested scopes have to end in reverse order to restore correctly.
BusyRetry::ActionScope::ActionScope(const BusyRetry& retry, BusyAction action)
    : retry_(retry),
      action_before_(retry.state_->action),
      ends_before_(retry.state_->patience_ends) {
  retry_.Begin(action);
}

// The deadline comes back as the same point in time, so time spent inside the scope counts against
// the outer action. If that had until 12000 and the scope ends at 13000, its next refused call is
// not repeated.
BusyRetry::ActionScope::~ActionScope() {
  retry_.state_->action = action_before_;
  retry_.state_->patience_ends = ends_before_;
}

// Can be const because the state sits behind a shared pointer; every copy of this object sees the
// new action. The new patience starts at its first refusal, not here.
void BusyRetry::Begin(BusyAction action) const {
  state_->action = action;
  state_->patience_ends.reset();
}

// With no window or gate attached, this wait dispatches messages but handles no dialog keys and
// opens no WaitScope.
void PumpingWait(milliseconds wait) { BusyWindow(std::string()).Wait(wait); }

std::string BusyText(const std::string& program, const std::string& what_was_refused,
                     const BusySchedule& schedule, HRESULT hr) {
  return "Finish or close what is open in the logger (a dialog, say), then start " + program +
         " again. The logger is busy: it refused " + what_was_refused + " for " +
         DurationText(schedule.patience) + ". " + SystemTextAndCode(static_cast<unsigned long>(hr));
}

std::string BusyQuestion(const std::string& program, BusyAction action,
                         const std::string& what_was_refused, const BusySchedule& schedule,
                         HRESULT hr) {
  // A push would get the click's wording, but RunOrReport throws for a push before it asks.
  const std::string cancel =
      action == BusyAction::StartUp
          ? "Cancel ends " + program + "."
          : "Cancel leaves what you clicked undone, and " + program + " keeps running.";
  return "Finish or close what is open in the logger (a dialog, say), then click Retry. " + cancel +
         " The logger is busy: it has refused " + program + "'s calls for " +
         DurationText(schedule.patience) + ", the last " + what_was_refused + ". " +
         SystemTextAndCode(static_cast<unsigned long>(hr));
}

}  // namespace platform::win
