#include "feed/poll_loop.h"

#include "feed/failure.h"
#include "feed/number_parse.h"

namespace feed {

void PollLoop::Run() {
  for (;;) RunCycle();
}

void PollLoop::RunCycle() {
  rule_.Run([&] { state_.freq.clear(); });
  rule_.Run([&] { host_.Yield(); });
  rule_.Run([&] { host_.Sleep(kCycleSleepMs); });
  rule_.PutInForce();
  ReadWholeFile();
  bool same = true;
  rule_.Run([&] { same = state_.freq == state_.freqold; });
  if (same) return;
  rule_.Run([&] { state_.freqold = state_.freq; });
  rule_.Run([&] {
    if (state_.freq.size() > 8) state_.freq.resize(8);
  });
  rule_.Run([&] { ParseReading(); });
  handler_.OnChange(rule_);
}

void PollLoop::ReadWholeFile() {
  rule_.Run([&] { host_.OpenForReading(kFrequencyFile); });
  for (;;) {
    bool at_end = false;
    rule_.Run([&] { at_end = host_.AtEndOfFile(); });
    if (at_end) break;
    char c = 0;
    rule_.Run([&] { c = host_.ReadChar(); });
    rule_.Run([&] { state_.freq += c; });
  }
  rule_.Run([&] { host_.CloseFile(); });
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
