// SPDX-License-Identifier: MIT
#include "platform/actions.h"

#include <utility>

namespace platform {

namespace {

// Gives the action state the value it had before, however the scope is left.
class StateKept {
 public:
  explicit StateKept(ActionState& state) : state_(state), before_(state) {}
  ~StateKept() { state_ = std::move(before_); }
  StateKept(const StateKept&) = delete;
  StateKept& operator=(const StateKept&) = delete;

 private:
  ActionState& state_;
  ActionState before_;
};

}  // namespace

bool ActionRunner::Run(ActionKind kind, std::string name, const std::function<void()>& action) {
  const StateKept kept(state_);
  state_ = ActionState{kind, std::move(name), std::nullopt, std::nullopt, ""};
  for (;;) {
    try {
      action();
      return true;
    } catch (const ActionRestart&) {
    } catch (const ActionCancelled&) {
      return false;
    }
  }
}

void ActionRunner::Begin(ActionKind kind, std::string name) {
  state_ = ActionState{kind, std::move(name), std::nullopt, std::nullopt, ""};
}

void StartProgram(WindowProgram& program, ActionRunner& actions, LoopHost& host) {
  program.OpenWindow();
  if (!actions.Run(ActionKind::StartUp, "", [&program] { program.StartUpCalls(); })) {
    host.EndProcess(1);
  }
  actions.Begin(ActionKind::Push);
  program.RunLoop();
}

}  // namespace platform
