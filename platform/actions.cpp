// SPDX-License-Identifier: MIT
#include "platform/actions.h"

#include <utility>

#include "platform/kept_value.h"

namespace platform {

bool ActionRunner::Run(ActionKind kind, std::string name, const std::function<void()>& action) {
  const KeptValue kept(state_);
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
