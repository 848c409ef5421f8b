#pragma once
// The endless poll of the frequency file, which is also each program's main loop.
#include <string>

#include "feed/retry_rule.h"
#include "platform/loop_host.h"

namespace feed {

inline constexpr const char* kFrequencyFile = "ft1000file";

// The window-level variables the loop works on.
struct FeedState {
  std::string freq;     // the text being read; after a change its first 8 characters
  std::string freqold;  // the whole text of the last reading that counted as a change
  double freqflo = 0;   // the value parsed at the last change, in 10 Hz units
};

// Each program's reaction to a changed reading. Every step it takes goes through the rule it is
// given, so that a failing step is retried alone.
class ChangeHandler {
 public:
  virtual ~ChangeHandler() = default;
  virtual void OnChange(RetryRule& rule) = 0;
};

class PollLoop {
 public:
  PollLoop(platform::LoopHost& host, FeedState& state, ChangeHandler& handler)
      : host_(host), state_(state), handler_(handler), rule_(host) {}

  // Runs cycles for ever; only the host can end it (by ending the process, or in tests by
  // throwing out of a step that no rule covers).
  [[noreturn]] void Run();
  void RunCycle();

  bool RuleInForce() const { return rule_.InForce(); }

 private:
  void ReadWholeFile();
  void ParseReading();

  platform::LoopHost& host_;
  FeedState& state_;
  ChangeHandler& handler_;
  RetryRule rule_;
};

}  // namespace feed
