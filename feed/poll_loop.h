#pragma once
// The endless poll of the frequency file, which is also each program's main loop.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "feed/retry_rule.h"
#include "platform/loop_host.h"

namespace feed {

inline constexpr const char* kFrequencyFile = "ft1000file";
// The most the loop asks of the file at once, and all it holds besides the text itself.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;

// The window-level variables the loop works on.
struct FeedState {
  std::string freq;     // empty while the file is read; after a change, the new text's first 8
  std::string freqold;  // the whole text of the last reading that counted as a change
  double freqflo = 0;   // the value parsed at the last change, in 10 Hz units

  // The reading in progress is not held apart from freqold, so that a long text is held once.
  // While what was read equals the start of freqold it is only counted; at the first block that
  // differs freqold is cut there and the reading goes on in its place. Either way the reading
  // ends in freqold being the new text, which is what a change keeps.
  std::size_t read_matching = 0;  // characters read that equal the start of freqold
  bool read_differs = false;      // freqold has been cut and holds what was read

  std::string_view TextReadSoFar() const {
    const std::string_view old = freqold;
    return read_differs ? old : old.substr(0, read_matching);
  }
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
      : host_(host),
        state_(state),
        handler_(handler),
        rule_(host),
        block_(std::make_unique<char[]>(kReadBlockSize)) {}

  // Runs cycles for ever; only the host can end it (by ending the process, or in tests by
  // throwing out of a step that no rule covers).
  [[noreturn]] void Run();
  void RunCycle();

  bool RuleInForce() const { return rule_.InForce(); }

 private:
  void BeginReading();
  void ReadWholeFile();
  void TakeBlock(std::size_t size);
  bool SameAsLastChange() const;
  void KeepAsLastChange();
  void ParseReading();

  platform::LoopHost& host_;
  FeedState& state_;
  ChangeHandler& handler_;
  RetryRule rule_;
  std::unique_ptr<char[]> block_;
};

}  // namespace feed
