// SPDX-License-Identifier: MIT
#pragma once
// What the operator is doing when the logger is called: the start-up, a click, or (the loop's own
// work) the push of a reading. A logger with a dialog open refuses calls; the start-up and a
// click wait for it and then ask the operator, whose Retry makes the action again from its first
// call to the logger and whose Cancel stops it where it stood. The one runner here is how both
// programs start and how every click runs, on Windows and in the tests alike.
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/form.h"
#include "platform/loop_host.h"

namespace platform {

enum class ActionKind { StartUp, Click, Push };

// The operator's Retry: the action is made again from its first call, binding the logger anew, so
// that a logger restarted or a band changed while the question was up is met as it is now. Not an
// operating failure: no retry rule takes it, only the runner.
class ActionRestart : public std::runtime_error {
 public:
  ActionRestart() : std::runtime_error("The operator asked to try the busy logger again.") {}
};

// The operator's Cancel: the action stops where it stood, and nothing reports it.
class ActionCancelled : public std::runtime_error {
 public:
  ActionCancelled() : std::runtime_error("The operator gave up waiting for the busy logger.") {}
};

// The action in progress, as its busy waits and its question to the operator see it.
struct ActionState {
  ActionKind kind = ActionKind::StartUp;
  std::string name;  // a click's button as the operator reads it ("Get Data")
  // When the logger first refused the action, and when its current patience ends.
  std::optional<std::chrono::milliseconds> first_refusal;
  std::optional<std::chrono::milliseconds> patience_ends;
  // What the logger has already taken of this action, in the operator's words ("144100 kHz"):
  // a write that went through before a later call was refused. Kept over a Retry.
  std::string taken;
};

class ActionRunner {
 public:
  ActionRunner() = default;
  ActionRunner(const ActionRunner&) = delete;
  ActionRunner& operator=(const ActionRunner&) = delete;

  // Runs the action as one of its own (a click runs inside the loop's push, which it gives back
  // afterwards), again from its start for every Retry. True when it ran to its end, false when the
  // operator cancelled it.
  bool Run(ActionKind kind, std::string name, const std::function<void()>& action);
  // Makes `kind` the action in progress outside any Run: the loop's push, after the start-up.
  void Begin(ActionKind kind, std::string name = "");
  // Tells the action's question what the logger has already taken.
  void NoteTaken(std::string what) { state_.taken = std::move(what); }

  const ActionState& Current() const { return state_; }
  ActionState& Current() { return state_; }

 private:
  ActionState state_;
};

// How a program starts: its window, then its start-up calls as an action (whose Cancel ends the
// program with exit code 1, as a program that did not start), then the loop for the rest of the
// process, whose logger calls are the push's.
// Returns only where ending the process does not end it (a test's host).
void StartProgram(WindowProgram& program, ActionRunner& actions, LoopHost& host);

}  // namespace platform
