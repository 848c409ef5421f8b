#include "feed/poll_loop.h"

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
  rule_.Run([&] { state_.freq.assign(state_.freqold, 0, 8); });
  rule_.Run([&] { ParseReading(); });
  handler_.OnChange(rule_);
}

void PollLoop::BeginReading() {
  state_.freq.clear();
  state_.read_matching = 0;
  state_.read_differs = false;
}

// Every block is read and taken in a step of its own, so that a failed read is retried alone and
// goes on where the last block ended.
void PollLoop::ReadWholeFile() {
  rule_.Run([&] { host_.OpenForReading(kFrequencyFile); });
  for (;;) {
    std::size_t size = 0;
    rule_.Run([&] { size = host_.ReadBlock(block_.get(), kReadBlockSize); });
    if (size == 0) break;
    rule_.Run([&] { TakeBlock(size); });
  }
  rule_.Run([&] { host_.CloseFile(); });
}

void PollLoop::TakeBlock(std::size_t size) {
  const char* block = block_.get();
  FeedState& s = state_;
  if (!s.read_differs) {
    if (s.freqold.compare(s.read_matching, size, block, size) == 0) {
      s.read_matching += size;
      return;
    }
    s.freqold.resize(s.read_matching);
    s.read_differs = true;
  }
  s.freqold.append(block, size);
}

bool PollLoop::SameAsLastChange() const {
  return !state_.read_differs && state_.read_matching == state_.freqold.size();
}

// Only a reading that stopped short of the end of freqold still has to be cut to what was read.
void PollLoop::KeepAsLastChange() {
  if (!state_.read_differs) state_.freqold.resize(state_.read_matching);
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
