// SPDX-License-Identifier: MIT
// Soak of the poll loop: a million cycles or more over a host whose sleep costs nothing, a file
// whose text changes often, and failures injected at random into the host's steps and into the
// two steps of a change handler.
//
// The host knows the order a cycle takes its steps (yield, sleep, open, block reads until one
// finds the end, close, then the handler's hand-over and push when the text changed) and accepts
// only the next one. Each read hands out a block of a random size, mostly a few characters, so
// that every text takes several blocks and a failure falls anywhere in it. After a step fails it
// accepts only the wait, a yield then a 250 ms sleep, and then the same step again: so a retry that
// rereads from the start, repeats an earlier step or skips one is caught at the call, as is a wait
// without a failure (a step that failed on its own) and a file still open when the cycle ends.
//
// The hand-overs are modelled apart from the loop: a cycle hands over exactly when the complete
// text read (the file as it was at the open that succeeded, up to the cap) differs from the text
// of the previous change, and the hand-over carries the first 8 characters and their value. The
// loop's bounds are made small, so that many texts cross the exact bound and the cap, and each
// read takes a few milliseconds on the host's clock, so that long readings pump between blocks.
//
//   core_soak [--cycles N] [--seed S]      N defaults to 1 000 000; S to a random seed
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "numbers/number_parse.h"
#include "feed/poll_loop.h"
#include "feed/retry_rule.h"
#include "platform/loop_host.h"

namespace {

constexpr feed::ReadLimits kLimits{/*exact=*/32, /*cap=*/3000, /*pump_every_ms=*/50};
// A read that hands out characters takes up to this long on the host's clock.
constexpr std::size_t kMostMsPerRead = 20;

// Not a std::exception, so that no retry catches it: ends the soak at the first fault.
struct Violation {
  std::string what;
};

struct InjectedFailure : platform::Failure {
  using platform::Failure::Failure;
};

// xoshiro256**, seeded through splitmix64: the same seed gives the same soak everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (auto& word : s_) {
      seed += 0x9e3779b97f4a7c15ull;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t Next() {
    std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// The steps of a cycle that the host sees, in their order.
enum class Step { kYield, kSleep, kOpen, kRead, kClose, kHandOver, kPush, kDone };
constexpr int kStepCount = 7;
const char* const kStepNames[] = {"Yield", "Sleep",     "Open", "ReadBlock",
                                  "Close", "hand-over", "push", "end of cycle"};
// One failure in this many calls of each step (more often for the steps taken once a cycle).
constexpr std::size_t kFailOneIn[kStepCount] = {40, 40, 16, 100, 24, 8, 8};
// A step that has just failed fails again this often: failures come in bursts too.
constexpr std::size_t kFailAgainOneIn = 3;

struct Expected {
  std::string full;    // the complete text read
  std::string first8;  // what freq keeps
  double value = 0;    // its parse; 0 for a number too large
};

double ValueOf(const std::string& text) { return numbers::ParseLeadingNumber(text).value_or(0); }

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (a == b && std::signbit(a) == std::signbit(b));
}

std::string Visible(const std::string& text, std::size_t limit = 60) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    }
  }
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " chars)";
  return out + "\"";
}

class SoakHost : public platform::LoopHost {
 public:
  explicit SoakHost(Random& random) : random_(random) {}

  // The text the writer has put in the file; the next open that succeeds reads it.
  void SetContent(std::string text) { content_ = std::move(text); }
  const std::string& content() const { return content_; }
  // The writer, which now and then changes the file during a wait.
  void OnWaitSleep(std::function<void()> writer) { writer_ = std::move(writer); }

  // Before the rule is in force: the next call of `step` fails and nothing waits for it.
  void FailBeforeRule(Step step) { fail_before_rule_ = step; }

  void BeginCycle() {
    if (phase_ != Step::kDone || waiting_ != 0) Fail("a cycle began before the last one ended");
    phase_ = Step::kYield;
  }
  // After a failure escaped the cycle (before the rule was in force).
  void AbandonCycle() {
    phase_ = Step::kDone;
    waiting_ = 0;
  }
  // The checks at the end of a cycle; the loop's state must be as the rules leave it.
  void EndCycle(const feed::FeedState& state) {
    if (open_) Fail("the file is still open at the end of the cycle");
    if (waiting_ != 0) Fail("the cycle ended inside a wait");
    if (phase_ != Step::kDone) {
      Fail(std::string("the cycle ended where the next step is ") + Name(phase_));
    }
    if (state.freqold != last_change_.substr(0, kLimits.exact) ||
        state.freqold_length != last_change_.size()) {
      Fail("freqold is " + Visible(state.freqold) + " of " + std::to_string(state.freqold_length) +
           " characters, the last change was " + Visible(last_change_));
    }
    const std::string read = state.freqold.substr(0, state.read_length);
    if (read != snapshot_.substr(0, kLimits.exact) || state.read_length != snapshot_.size()) {
      Fail("the loop read " + Visible(read) + " of " + std::to_string(state.read_length) +
           " characters, the file held " + Visible(snapshot_) + " (a block lost or taken twice)");
    }
  }

  // The change handler's steps announce themselves here, inside their rule.
  void HandlerStep(Step step) { Enter(step); }

  bool changed() const { return changed_; }
  const Expected& expected() const { return expected_; }
  const std::string& last_read() const { return snapshot_; }
  std::uint64_t failures(int step) const { return failures_[step]; }
  std::uint64_t chars_read() const { return chars_read_; }
  std::uint64_t blocks_read() const { return blocks_read_; }
  std::uint64_t waits() const { return waits_; }

  [[noreturn]] void Fail(const std::string& what) const { throw Violation{what}; }

  // --- LoopHost -----------------------------------------------------------------------------
  void Yield() override {
    if (waiting_ == 1) {
      waiting_ = 2;
      return;
    }
    if (mid_read_yield_due_) phase_ = Step::kYield;
    if (phase_ != Step::kYield) {
      Fail(std::string("a yield with no failure to wait for, where the next step is ") +
           Name(phase_) + " (a step failed on its own, or the loop yielded out of turn)");
    }
    Enter(Step::kYield);
  }

  void Sleep(unsigned milliseconds) override {
    if (milliseconds != feed::kCycleSleepMs) Fail("slept " + std::to_string(milliseconds) + " ms");
    if (waiting_ == 2) {
      waiting_ = 0;
      ++waits_;
      if (writer_ && random_.OneIn(4)) writer_();  // the writer acts meanwhile
      return;
    }
    Enter(Step::kSleep);
  }

  std::uint64_t Milliseconds() override { return clock_ms_; }

  void OpenForReading(const std::string& name) override {
    if (name != feed::kFrequencyFile) Fail("opened " + Visible(name));
    if (open_) Fail("opened the file while it is open");
    armed_ = true;  // the rule is in force from step 4 on
    Enter(Step::kOpen);
    open_ = true;
    snapshot_ = content_.substr(0, kLimits.cap);
    position_ = 0;
  }

  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    if (capacity == 0) Fail("asked for a block of nothing");
    if (capacity > kLimits.cap - position_) Fail("asked for a block past the cap");
    if (mid_read_yield_due_) Fail("read on where a long reading is due to yield");
    Enter(Step::kRead);
    const std::size_t most = random_.OneIn(4) ? capacity : 1 + random_.Below(16);
    const std::size_t count = std::min({capacity, most, snapshot_.size() - position_});
    snapshot_.copy(into, count, position_);
    position_ += count;
    chars_read_ += count;
    ++blocks_read_;
    phase_ = count == 0 || position_ == kLimits.cap ? Step::kClose : Step::kRead;
    // A reading that goes on past its exact characters pumps at the block that passes them and
    // then whenever 50 ms have passed since its last pump.
    if (count != 0) clock_ms_ += random_.Below(kMostMsPerRead + 1);
    if (count != 0 && position_ > kLimits.exact && position_ < kLimits.cap) {
      const bool first = position_ - count <= kLimits.exact;
      if (first || clock_ms_ - last_pump_ms_ >= kLimits.pump_every_ms) {
        mid_read_yield_due_ = true;
        last_pump_ms_ = clock_ms_;
      }
    }
    return count;
  }

  void CloseFile() override {
    if (mid_read_yield_due_) Fail("closed where a long reading is due to yield");
    Enter(Step::kClose);
    open_ = false;
    changed_ = snapshot_ != last_change_;
    if (changed_) {
      expected_.full = snapshot_;
      expected_.first8 = snapshot_.substr(0, 8);
      expected_.value = ValueOf(expected_.first8);
      last_change_ = snapshot_;
    }
    phase_ = changed_ ? Step::kHandOver : Step::kDone;
  }

  void CloseAllFiles() override { Fail("CloseAllFiles called by the loop"); }
  void EndProcess(int exit_code) override {
    Fail("EndProcess(" + std::to_string(exit_code) + ") called by the loop");
  }

 private:
  static const char* Name(Step step) { return kStepNames[static_cast<int>(step)]; }

  // Accepts `step` only where it is due and only once a wait has finished; may fail it. On
  // success moves to the step that follows in a straight run (the steps that branch fix it).
  void Enter(Step step) {
    if (waiting_ != 0) {
      Fail(std::string(Name(step)) + " during the wait after a failure (" +
           (waiting_ == 1 ? "no yield yet" : "no sleep yet") + ")");
    }
    if (step != phase_) {
      std::string what = std::string(Name(step)) + " where the next step is " + Name(phase_);
      if (step == Step::kOpen) what += ": the retry reread the file from the start";
      Fail(what);
    }
    int index = static_cast<int>(step);
    if (!armed_) {
      if (fail_before_rule_ == step) {
        fail_before_rule_ = Step::kDone;
        throw InjectedFailure(std::string(Name(step)) + " failed before the rule");
      }
    } else if (random_.OneIn(retrying_ ? kFailAgainOneIn : kFailOneIn[index])) {
      ++failures_[index];
      retrying_ = true;
      waiting_ = 1;
      throw InjectedFailure(std::string(Name(step)) + " failed");
    }
    retrying_ = false;
    if (step == Step::kYield && mid_read_yield_due_) {
      mid_read_yield_due_ = false;
      phase_ = Step::kRead;
      return;
    }
    phase_ = static_cast<Step>(index + 1);
  }

  Random& random_;
  std::function<void()> writer_;
  std::string content_;
  std::string snapshot_;  // the file as the open that succeeded found it
  std::size_t position_ = 0;
  bool open_ = false;
  bool armed_ = false;
  Step fail_before_rule_ = Step::kDone;
  Step phase_ = Step::kDone;
  int waiting_ = 0;  // 1: a yield is due, 2: a sleep is due
  bool retrying_ = false;
  bool mid_read_yield_due_ = false;  // a long reading is due to pump before its next read
  std::uint64_t clock_ms_ = 0;
  std::uint64_t last_pump_ms_ = 0;

  std::string last_change_;  // freqold starts empty
  bool changed_ = false;
  Expected expected_;

  std::uint64_t failures_[kStepCount] = {};
  std::uint64_t chars_read_ = 0;
  std::uint64_t blocks_read_ = 0;
  std::uint64_t waits_ = 0;
};

// Two steps, each through the rule: take the hand-over (checking it), then push it on.
class SoakHandler : public feed::ChangeHandler {
 public:
  explicit SoakHandler(SoakHost& host) : host_(host) {}
  // The loop whose freqold a hand-over is checked against.
  void Watch(const feed::PollLoop& loop) { state_ = &loop.state(); }

  void OnChange(const feed::Reading& reading, feed::RetryRule& rule) override {
    rule.Run([&] {
      host_.HandlerStep(Step::kHandOver);
      Check(reading);
      ++hand_overs_;
    });
    rule.Run([&] {
      host_.HandlerStep(Step::kPush);
      ++pushes_;
    });
  }

  std::uint64_t hand_overs() const { return hand_overs_; }
  std::uint64_t pushes() const { return pushes_; }

 private:
  void Check(const feed::Reading& reading) const {
    if (!host_.changed()) host_.Fail("a hand-over for a reading without change");
    const Expected& e = host_.expected();
    if (reading.freq != e.first8) {
      host_.Fail("handed over freq " + Visible(reading.freq) + " for the text " + Visible(e.full));
    }
    if (state_->freqold != e.full.substr(0, kLimits.exact)) {
      host_.Fail("freqold is " + Visible(state_->freqold) + " at the hand-over of " +
                 Visible(e.full));
    }
    if (!SameDouble(reading.freqflo, e.value)) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "handed over freqflo %.17g, expected %.17g for ",
                    reading.freqflo, e.value);
      host_.Fail(buffer + Visible(e.first8));
    }
  }

  SoakHost& host_;
  const feed::FeedState* state_ = nullptr;
  std::uint64_t hand_overs_ = 0;
  std::uint64_t pushes_ = 0;
};

// --- the writer's texts -------------------------------------------------------------------

const char* const kSpecials[] = {"1E999",
                                 "-1E999",
                                 "1E-999",
                                 "&HFFFFFFFF",
                                 " 1 2 3",
                                 "-0",
                                 "1.5E-3",
                                 "&h1F",
                                 "2810000\r\n",
                                 "0",
                                 ".",
                                 "-",
                                 "1e",
                                 "99999999",
                                 "123456789",
                                 "1E99999999",
                                 "&H",
                                 "\r\n",
                                 "\t\n ",
                                 "0.000001",
                                 "+2810000",
                                 "28.10000E5",
                                 "2810000\r\n\r\n",
                                 "1.7976931348623159E308",
                                 "12345678E400"};
const char* const kLineEnds[] = {"", "\r\n", "\n", "\r", " "};

std::string Digits(Random& r, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + r.Below(10));
  return text;
}

std::string Garbage(Random& r, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(r.Below(256));
  return text;
}

std::string NewText(Random& r, const std::string& current, std::vector<std::string>& recent) {
  std::string text;
  switch (r.Below(13)) {
    case 0:
    case 1:
    case 2:  // a frequency as the radio writes it
      text = Digits(r, 5 + r.Below(4));
      if (r.OneIn(3)) text += "." + Digits(r, 1 + r.Below(3));
      text += kLineEnds[r.Below(5)];
      break;
    case 3: break;  // empty
    case 4:         // long: digits with a little garbage, now and then very long
      text = Digits(r, 9 + r.Below(r.OneIn(50) ? 20000 : 400));
      for (std::size_t i = r.Below(4); i > 0; --i) text[r.Below(text.size())] = ' ';
      if (r.OneIn(2)) text[r.Below(text.size())] = static_cast<char>(r.Below(256));
      break;
    case 5:
      text = Garbage(r, r.Below(24));  // NULs, bytes above 127, line ends...
      break;
    case 6: text = kSpecials[r.Below(sizeof kSpecials / sizeof kSpecials[0])]; break;
    case 7:  // the same first 8 characters, another tail: a change all the same
      text = current.substr(0, 8);
      text.resize(8, '0');
      text += Digits(r, 1 + r.Below(3));
      break;
    case 8:  // one character different
      text = current.empty() ? "1" : current;
      text[r.Below(text.size())] = static_cast<char>(r.Below(256));
      break;
    case 9:  // back to a recent text, perhaps the one of the last change
      if (!recent.empty()) text = recent[r.Below(recent.size())];
      break;
    case 10:  // blanks, tabs and line feeds between the digits
      for (char c : Digits(r, 7)) {
        if (r.OneIn(3)) text += " \t\n"[r.Below(3)];
        text += c;
      }
      break;
    case 11:  // the last text cut short or grown: the same first blocks
      text = current;
      if (!text.empty() && r.OneIn(2)) {
        text.resize(r.Below(text.size()));
      } else {
        text += Digits(r, 1 + r.Below(r.OneIn(10) ? 2000 : 40));
      }
      break;
    default:  // the line end changes or goes
      text = current;
      if (!text.empty() && r.OneIn(2)) {
        text.pop_back();
      } else {
        text += kLineEnds[r.Below(5)];
      }
      break;
  }
  if (recent.size() < 16) {
    recent.push_back(text);
  } else {
    recent[r.Below(recent.size())] = text;
  }
  return text;
}

int Usage() {
  std::fprintf(stderr, "usage: core_soak [--cycles N] [--seed S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t cycles = 1000000;
  std::uint64_t seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    char* end = nullptr;
    std::uint64_t number = std::strtoull(argv[++i], &end, 10);
    if (*end != '\0') return Usage();
    if (arg == "--cycles") {
      cycles = number;
    } else if (arg == "--seed") {
      seed = number;
    } else {
      return Usage();
    }
  }
  std::printf("core_soak: %llu cycles, seed %llu (replay: core_soak --cycles %llu --seed %llu)\n",
              static_cast<unsigned long long>(cycles), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(cycles), static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  Random random(seed);
  std::vector<std::string> recent;
  SoakHost host(random);
  host.OnWaitSleep([&] { host.SetContent(NewText(random, host.content(), recent)); });
  SoakHandler handler(host);
  feed::PollLoop loop(host, handler, kLimits);
  handler.Watch(loop);
  const feed::FeedState& state = loop.state();

  auto start = std::chrono::steady_clock::now();
  std::uint64_t cycle = 0;
  std::uint64_t expected_hand_overs = 0;
  std::size_t longest = 0;
  try {
    // Before the rule is in force a failure leaves the cycle untouched: a yield, then a sleep.
    for (Step step : {Step::kYield, Step::kSleep}) {
      host.FailBeforeRule(step);
      host.BeginCycle();
      bool escaped = false;
      try {
        loop.RunCycle();
      } catch (const InjectedFailure&) {
        escaped = true;
      }
      if (!escaped) host.Fail("a failure before the rule was in force did not leave the cycle");
      host.AbandonCycle();
    }

    for (; cycle < cycles; ++cycle) {
      if (random.OneIn(3)) host.SetContent(NewText(random, host.content(), recent));
      host.BeginCycle();
      loop.RunCycle();
      host.EndCycle(state);
      if (host.changed()) ++expected_hand_overs;
      if (handler.hand_overs() != expected_hand_overs || handler.pushes() != expected_hand_overs) {
        host.Fail("hand-overs " + std::to_string(handler.hand_overs()) + ", pushes " +
                  std::to_string(handler.pushes()) + ", expected " +
                  std::to_string(expected_hand_overs) + " of each");
      }
      if (host.last_read().size() > longest) longest = host.last_read().size();
    }
  } catch (const Violation& v) {
    std::printf("FAILED at cycle %llu (seed %llu): %s\n  last text read %s\n",
                static_cast<unsigned long long>(cycle), static_cast<unsigned long long>(seed),
                v.what.c_str(), Visible(host.last_read()).c_str());
    std::printf("%llu passed, 1 failed\n", static_cast<unsigned long long>(cycle));
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::uint64_t failures = 0;
  std::printf(
      "  %.2f s; %llu hand-overs, %llu characters read in %llu blocks (longest text %zu), %llu"
      " waits\n",
      seconds, static_cast<unsigned long long>(handler.hand_overs()),
      static_cast<unsigned long long>(host.chars_read()),
      static_cast<unsigned long long>(host.blocks_read()), longest,
      static_cast<unsigned long long>(host.waits()));
  std::printf("  failures injected:");
  for (int i = 0; i < kStepCount; ++i) {
    failures += host.failures(i);
    std::printf(" %s %llu%s", kStepNames[i], static_cast<unsigned long long>(host.failures(i)),
                i + 1 < kStepCount ? "," : "\n");
  }
  if (failures != host.waits()) {
    std::printf("FAILED: %llu failures but %llu waits\n", static_cast<unsigned long long>(failures),
                static_cast<unsigned long long>(host.waits()));
    std::printf("%llu passed, 1 failed\n", static_cast<unsigned long long>(cycles));
    return 1;
  }
  std::printf("%llu passed, 0 failed\n", static_cast<unsigned long long>(cycles));
  return 0;
}
