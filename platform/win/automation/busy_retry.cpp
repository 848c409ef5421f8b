// SPDX-License-Identifier: MIT
#include "platform/win/automation/busy_retry.h"

#include <algorithm>

#include "platform/failure.h"

namespace platform::win {

using std::chrono::milliseconds;

milliseconds SteadyNow() {
  return std::chrono::duration_cast<milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

BusyRetry::BusyRetry(BusySchedule schedule, Clock now, Wait wait, Ask ask, ActionRunner& actions)
    : schedule_(schedule),
      now_(std::move(now)),
      wait_(std::move(wait)),
      ask_(std::move(ask)),
      actions_(actions) {}

HRESULT BusyRetry::Run(const std::function<HRESULT()>& call, const RefusalTest& refused) {
  HRESULT hr = call();
  if (!refused(hr)) return hr;
  ActionState& state = actions_.Current();
  // The push is pressed again whole by the loop's rule, from a fresh binding.
  if (state.kind == ActionKind::Push) return hr;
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
  ActionState& state = actions_.Current();
  if (state.kind == ActionKind::Push || !ask_) {
    throw Failure("The logger is busy: it refused " + ActionName(program, state) + ". " +
                  BusyReason(hr));
  }
  const milliseconds now = now_();
  const milliseconds refused_for = now - state.first_refusal.value_or(now);
  if (!ask_(BusyQuestion(program, state, refused_for, hr))) throw ActionCancelled();
  // Another patience from the next refusal; the time refused so far still counts in the words.
  state.patience_ends.reset();
  throw ActionRestart();
}

}  // namespace platform::win
