// SPDX-License-Identifier: MIT
#pragma once
// The poll loop's retry rule: once in force, a step that fails is run again, alone, after a
// yield and a 250 ms sleep, for as long as it fails, with the state that the failure left.
//
// Only an operating failure (platform::Failure: a file that cannot be read, a logger that refuses)
// is retried: it may go away by itself. Anything else is a fault of the program (a logic_error,
// memory exhausted) that no wait mends; it passes through to be reported and end the program,
// instead of holding the loop in silent waits for ever.
#include "platform/failure.h"
#include "platform/loop_host.h"

namespace feed {

constexpr unsigned kCycleSleepMs = 250;

class RetryRule {
 public:
  explicit RetryRule(platform::LoopHost& host) : host_(host) {}

  // From the first call on the rule stays in force for the life of the program.
  void PutInForce() { in_force_ = true; }
  bool InForce() const { return in_force_; }

  // Runs one step. Before the rule is in force a failure passes through untouched; the wait
  // itself is never guarded.
  template <class Step>
  void Run(Step&& step) {
    if (!in_force_) {
      step();
      return;
    }
    for (;;) {
      try {
        step();
        return;
      } catch (const platform::Failure&) {
      }
      host_.Yield();
      host_.Sleep(kCycleSleepMs);
    }
  }

 private:
  platform::LoopHost& host_;
  bool in_force_ = false;
};

}  // namespace feed
