// SPDX-License-Identifier: MIT
#include "feed/poll_loop.h"

#include <algorithm>

#include "numbers/number_parse.h"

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
  handler_.OnChange(state_, rule_);
}

void PollLoop::BeginReading() {
  FeedState& s = state_;
  s.freq.clear();
  s.read_length = 0;
  s.read_differs = false;
}

// Every block is read and taken in a step of its own, so that a failed read is retried alone and
// goes on where the last block ended, the digest's state with it.
void PollLoop::ReadWholeFile() {
  FeedState& s = state_;
  rule_.Run([&] { host_.OpenForReading(file_name_); });
  std::size_t wanted = first_wanted_;
  for (;;) {
    std::size_t size = 0;
    rule_.Run([&] { size = host_.ReadBlock(block_.get(), wanted); });
    if (size == 0) break;
    if (s.read_length + size <= fast_until_) {
      rule_.Run([&] { TakeExact(block_.get(), size); });
      continue;
    }
    rule_.Run([&] { TakeBlock(size); });
    if (s.read_length == limits_.cap) break;
    wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(kReadBlockSize, limits_.cap - s.read_length));
    if (s.read_length > limits_.exact) PumpWhenDue(size);
  }
  rule_.Run([&] { host_.CloseFile(); });
}

// Characters within the exact ones: compared in place while they match freqold.
void PollLoop::TakeExact(const char* block, std::size_t size) {
  FeedState& s = state_;
  const std::size_t at = static_cast<std::size_t>(s.read_length);
  s.read_length += size;
  if (!s.read_differs) {
    if (s.freqold.compare(at, size, block, size) == 0) return;
    s.freqold.resize(at);
    s.read_differs = true;
  }
  s.freqold.append(block, size);
}

// Any block: the part within the exact characters as above, the rest into the digest, which
// starts with the first character past them.
void PollLoop::TakeBlock(std::size_t size) {
  FeedState& s = state_;
  const char* block = block_.get();
  if (s.read_length < limits_.exact) {
    const std::size_t kept =
        std::min(size, limits_.exact - static_cast<std::size_t>(s.read_length));
    TakeExact(block, kept);
    block += kept;
    size -= kept;
  }
  if (size == 0) return;
  if (s.read_length == limits_.exact) s.read_rest.Start();
  s.read_rest.Add(block, size);
  s.read_length += size;
}

// A long reading lets the window answer, as a retry wait does, so that QUIT ends the program
// while the file is still being read: whenever pump_every_ms have passed since the last pump.
// Every pump is followed by a 250 ms sleep before any read, so the block that first passes the
// exact characters always pumps; the clock is asked only from there on.
void PollLoop::PumpWhenDue(std::size_t size) {
  const std::uint64_t now = host_.Milliseconds();
  const bool first = state_.read_length - size <= limits_.exact;
  if (!first && now - last_pump_ms_ < limits_.pump_every_ms) return;
  last_pump_ms_ = now;
  rule_.Run([&] { host_.Yield(); });
}

bool PollLoop::SameAsLastChange() const {
  const FeedState& s = state_;
  if (s.read_differs || s.read_length != s.freqold_length) return false;
  return s.read_length <= limits_.exact || s.read_rest.Gives(s.freqold_rest);
}

// Only a reading that stopped short of the end of freqold still has to be cut to what was read;
// freqold already holds any other.
void PollLoop::KeepAsLastChange() {
  FeedState& s = state_;
  if (!s.read_differs && s.read_length < s.freqold.size()) {
    s.freqold.resize(static_cast<std::size_t>(s.read_length));
  }
  s.freqold_length = s.read_length;
  s.freqold_rest = s.read_length > limits_.exact ? s.read_rest.Value() : DigestValue{};
}

void PollLoop::ParseReading() {
  // A number too large for a double ("1E999") reads as a text without a number.
  state_.freqflo = numbers::ParseLeadingNumber(state_.freq).value_or(0);
}

}  // namespace feed
