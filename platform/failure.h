// SPDX-License-Identifier: MIT
#pragma once
// An operating failure: something outside the program went wrong -- a file that cannot be read,
// a window Windows would not make, a call the automation server refused -- and may go away by
// itself. The message says so in plain words. The poll loop's retry rule retries exactly these;
// anything else (a logic_error, memory exhausted) is a fault of the program.
#include <stdexcept>

namespace platform {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operator's Retry after the logger kept refusing an action: the action is made again from
// its first step, binding the logger anew. Not an operating failure: no retry rule takes it, and
// only the action's own start catches it.
class ActionRestart : public std::runtime_error {
 public:
  ActionRestart() : std::runtime_error("The operator asked to try the busy logger again.") {}
};

}  // namespace platform
