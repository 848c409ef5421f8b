#include "feed/poll_loop.h"

#include <algorithm>

#include "feed/failure.h"
#include "feed/number_parse.h"

namespace feed {

void PollLoop::Run() {
  for (;;) RunCycle();
}

void PollLoop::RunCycle() {
  rule_.Run([&] { BeginReading(); });
  rule_.Run([&] { host_.Yield(); });
  rule_.Run([&] { host_.Sleep(kCycleSleepMs); });
  rule_.PutInForce();
  ReadWholeFile();
  bool same = true;
  rule_.Run([&] { same = SameAsLastChange(); });
  if (same) return;
  rule_.Run([&] { KeepAsLastChange(); });
  rule_.Run([&] { state_.freq.assign(state_.freqold, 0, kCutLength); });
  rule_.Run([&] { ParseReading(); });
  handler_.OnChange(rule_);
}

void PollLoop::BeginReading() {
  FeedState& s = state_;
  s.freq.clear();
  s.read_start.clear();
  s.read_length = 0;
  s.read_rest.Clear();
}

// Every block is read and taken in a step of its own, so that a failed read is retried alone and
// goes on where the last block ended. A long reading yields now and then, as a retry wait does,
// so that the window answers and QUIT ends the program while the file is still being read.
void PollLoop::ReadWholeFile() {
  FeedState& s = state_;
  rule_.Run([&] { host_.OpenForReading(kFrequencyFile); });
  while (s.read_length < limits_.cap) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(kReadBlockSize, limits_.cap - s.read_length));
    std::size_t size = 0;
    rule_.Run([&] { size = host_.ReadBlock(block_.get(), wanted); });
    if (size == 0) break;
    const std::uint64_t before = s.read_length;
    rule_.Run([&] { TakeBlock(size); });
    if (before / limits_.yield_every != s.read_length / limits_.yield_every) {
      rule_.Run([&] { host_.Yield(); });
    }
  }
  rule_.Run([&] { host_.CloseFile(); });
}

void PollLoop::TakeBlock(std::size_t size) {
  FeedState& s = state_;
  const char* block = block_.get();
  std::size_t rest = size;
  if (s.read_length < limits_.exact) {
    const std::size_t kept =
        std::min(rest, limits_.exact - static_cast<std::size_t>(s.read_length));
    s.read_start.append(block, kept);
    block += kept;
    rest -= kept;
  }
  if (rest != 0) s.read_rest.Add(block, rest);
  s.read_length += size;
}

bool PollLoop::SameAsLastChange() const {
  const FeedState& s = state_;
  return s.read_length == s.freqold_length && s.read_start == s.freqold &&
         s.read_rest.Value() == s.freqold_rest;
}

void PollLoop::KeepAsLastChange() {
  FeedState& s = state_;
  s.freqold.assign(s.read_start);
  s.freqold_length = s.read_length;
  s.freqold_rest = s.read_rest.Value();
}

void PollLoop::ParseReading() {
  // A number too large for a double ("1E999") reads as a text without a number. Failing the
  // step instead would retry it for ever on the same text and stop the loop from reading again.
  try {
    state_.freqflo = ParseLeadingNumber(state_.freq);
  } catch (const NumberTooLarge&) {
    state_.freqflo = 0;
  }
}

}  // namespace feed
