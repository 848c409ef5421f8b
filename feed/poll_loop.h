#pragma once
// The endless poll of the frequency file, which is also each program's main loop.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "feed/retry_rule.h"
#include "feed/tail_digest.h"
#include "platform/loop_host.h"

namespace feed {

inline constexpr const char* kFrequencyFile = "ft1000file";
// The cut: after a change `freq` keeps this many characters of the reading, and they are parsed.
inline constexpr std::size_t kCutLength = 8;
// The most the loop asks of the file at once.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;

// What one reading may cost. A real writer leaves about ten characters; these bounds only keep a
// writer gone wrong (one that appends for ever, or a file linked to an endless device) from
// taking the station's memory or the window's answers.
struct ReadLimits {
  // The characters of a reading compared and kept exactly; beyond them a text is told apart by
  // its length and a digest of the rest (TailDigest).
  std::size_t exact = 64 * 1024;
  // A reading ends here: the characters after the first gibibyte are not read.
  std::uint64_t cap = std::uint64_t{1} << 30;
  // A long reading processes the window's events each time this much more has been read.
  std::uint64_t yield_every = std::uint64_t{1} << 20;
};

// The window-level variables the loop works on.
struct FeedState {
  std::string freq;     // empty while the file is read; after a change, the new text's first
                        // kCutLength characters
  std::string freqold;  // the text of the last reading that counted as a change; of a longer
                        // one, its first ReadLimits::exact characters
  double freqflo = 0;   // the value parsed at the last change, in 10 Hz units

  // The rest of what identifies the last change: its whole length and the digest of what
  // freqold does not hold (nothing for an ordinary reading).
  std::uint64_t freqold_length = 0;
  DigestValue freqold_rest;

  // The reading in progress, held like the last change, so that a failed read goes on from it.
  std::string read_start;  // its first ReadLimits::exact characters
  std::uint64_t read_length = 0;
  TailDigest read_rest;

  // The start-up's empty text as the last change.
  void ForgetLastChange() {
    freqold.clear();
    freqold_length = 0;
    freqold_rest = {};
  }
  std::string_view TextReadSoFar() const { return read_start; }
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
  PollLoop(platform::LoopHost& host, FeedState& state, ChangeHandler& handler,
           ReadLimits limits = {})
      : host_(host),
        state_(state),
        handler_(handler),
        limits_(limits),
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
  ReadLimits limits_;
  RetryRule rule_;
  std::unique_ptr<char[]> block_;
};

}  // namespace feed
