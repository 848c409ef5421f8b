// SPDX-License-Identifier: MIT
#pragma once
// What the logger's answers mean, and how the operator is told: a busy logger (a dialog of its own
// open), a logger gone in the middle of a call, and the question after a busy logger's patience.
#include "platform/win/windows_api.h"

#include <chrono>
#include <string>

#include "platform/actions.h"

namespace platform::win {

// The two answers of a logger that is busy with something else. A refused call was never run,
// so it is safe to make again.
bool IsBusyAnswer(HRESULT hr);
// The answers of a logger that is gone (it ended or crashed) during a call: RPC server
// unavailable, the call failed, the object disconnected. Never busy: no wait brings it back.
bool IsGoneAnswer(HRESULT hr);
std::string GoneText(const std::string& program, const std::string& what_was_cut, HRESULT hr);

// What to do first when the logger answered a call in a way the program cannot go on from.
std::string CheckTheLogger(const std::string& program);

// The action as the operator knows it: "Vantic's start-up", "Ostrel's Set Rig".
std::string ActionName(const std::string& program, const ActionState& action);

// What the operator reads when an action gave up for now: what to do first, then what Retry and
// Cancel do, then what happened, how long the logger has refused the action in all, what it has
// already taken of it, and what the error means.
std::string BusyQuestion(const std::string& program, const ActionState& action,
                         std::chrono::milliseconds refused_for, HRESULT hr);
// What a busy answer means: the system's words where Windows has them, else our own; the code
// after them.
std::string BusyReason(HRESULT hr);

}  // namespace platform::win
