// SPDX-License-Identifier: MIT
#pragma once
// The endless poll of the frequency file, which is also each program's main loop.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
  // A reading past its exact characters lets the window answer this often.
  std::uint64_t pump_every_ms = 50;
};

// What a change hands over: the new text's first kCutLength characters and the value they begin
// with.
struct Reading {
  std::string freq;
  double freqflo = 0;  // in 10 Hz units
};

// The loop's own variables, made with it at start-up (freqold starts as the empty text). The
// Reading they begin with is what a change hands over, as it stands: freq is empty while the
// file is read and the new text's first kCutLength characters after a change, freqflo the value
// parsed at the last change.
struct FeedState : Reading {
  std::string freqold;  // the text of the last reading that counted as a change; of a longer
                        // one, its first ReadLimits::exact characters

  // The rest of what identifies the last change: its whole length and the digest of what
  // freqold does not hold (nothing for an ordinary reading).
  std::uint64_t freqold_length = 0;
  DigestValue freqold_rest;

  // The reading in progress is not held apart from freqold, so that an ordinary cycle copies
  // nothing. While what was read equals the start of freqold it is only counted; at the first
  // block that differs freqold is cut there and the reading goes on in its place: it is a change
  // whatever follows, and a change keeps it. Past the exact characters only the digest goes on.
  std::uint64_t read_length = 0;
  bool read_differs = false;
  TailDigest read_rest;  // started when the reading passes its exact characters
};

// Each program's reaction to a changed reading. Every step it takes goes through the rule it is
// given, so that a failing step is retried alone.
class ChangeHandler {
 public:
  virtual ~ChangeHandler() = default;
  virtual void OnChange(const Reading& reading, RetryRule& rule) = 0;
};

class PollLoop {
 public:
  PollLoop(platform::LoopHost& host, ChangeHandler& handler, ReadLimits limits = {})
      : host_(host),
        handler_(handler),
        limits_(limits),
        rule_(host),
        block_(std::make_unique<char[]>(kReadBlockSize)),
        first_wanted_(
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockSize, limits.cap))),
        fast_until_(std::min<std::uint64_t>(limits.exact, limits.cap - first_wanted_)) {}

  // Runs cycles for ever; only the host can end it (by ending the process, or in tests by
  // throwing out of a step that no rule covers).
  [[noreturn]] void Run();
  void RunCycle();

  const FeedState& state() const { return state_; }

 private:
  void BeginReading();
  void ReadWholeFile();
  void TakeExact(const char* block, std::size_t size);
  void TakeBlock(std::size_t size);
  void PumpWhenDue(std::size_t size);
  bool SameAsLastChange() const;
  void KeepAsLastChange();
  void ParseReading();

  platform::LoopHost& host_;
  ChangeHandler& handler_;
  FeedState state_;
  ReadLimits limits_;
  RetryRule rule_;
  const std::string file_name_ = kFrequencyFile;  // made once, not at every open
  std::unique_ptr<char[]> block_;
  // A block that ends at fast_until_ or before lies within the exact characters and leaves
  // room for a whole block before the cap: it is only compared. Any other block takes the long
  // way, which splits it at the exact end, digests the rest, stops at the cap and pumps.
  std::size_t first_wanted_;
  std::uint64_t fast_until_;
  std::uint64_t last_pump_ms_ = 0;  // the host's clock at a long reading's last pump
};

}  // namespace feed
