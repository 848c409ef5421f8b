// SPDX-License-Identifier: MIT
#pragma once
// A stand-in for the window's thread and the frequency file, for driving the poll loop, and a
// change handler that records what the loop hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "feed/poll_loop.h"
#include "feed/retry_rule.h"
#include "platform/loop_host.h"

namespace station_test {

// Ends a test's run of the endless loop. Deliberately not a std::exception, so that no retry
// catches it.
struct StopLoop {};

// Shows line ends and tabs, so that texts in failure messages can be told apart; of a long text
// its ends and its length.
inline std::string Visible(const std::string& text) {
  constexpr std::size_t kEnds = 24;
  if (text.size() > 3 * kEnds) {
    return Visible(text.substr(0, kEnds)) + "..." + Visible(text.substr(text.size() - kEnds)) +
           " (" + std::to_string(text.size()) + " characters)";
  }
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

using Reading = std::optional<std::string>;  // nullopt: the file is absent at that moment

// A read hands out at most this many characters, so that short texts take several blocks.
constexpr std::size_t kFakeBlockSize = 4;

// The host as the loop sees it. Every host call is journaled ("Yield", "Sleep(250)",
// "Open(ft1000file)", "Read", "Close"); a call that fails is journaled with a "!" after its
// name. Each attempt to open the file takes the next reading of the script; an absent reading
// makes that open fail. The open after the last reading ends the run (StopLoop). A read hands
// out the next block of the reading, at most `block_size` characters, and nothing at the end.
// The clock stands still unless a test moves it on at every read that hands out characters;
// asking it is not a host call.
class FakeHost : public platform::LoopHost {
 public:
  explicit FakeHost(std::vector<Reading> readings, std::size_t block_size = kFakeBlockSize)
      : readings_(std::move(readings)), block_size_(block_size) {}

  // The nth host call (1-based, every call counted) fails once.
  void FailCall(int n) { fail_calls_.insert(n); }
  // The next `times` calls named `op` fail.
  void FailNext(const std::string& op, int times) { fail_next_[op] += times; }
  // The nth host call ends the run instead of doing anything.
  void StopAtCall(int n) { stop_at_ = n; }
  // Each read that hands out characters takes this long on the host's clock.
  void ClockPerRead(std::uint64_t milliseconds) { clock_per_read_ = milliseconds; }
  // Runs inside every yield, as a clicked button would.
  void OnYield(std::function<void()> action) { on_yield_ = std::move(action); }

  // Lets the change handler put its steps into the journal; not a host call.
  void Note(std::string entry) { journal_.push_back(std::move(entry)); }

  const std::vector<std::string>& journal() const { return journal_; }
  int calls() const { return calls_; }
  bool file_open() const { return open_; }

  void Yield() override {
    Enter("Yield");
    if (on_yield_) on_yield_();
  }

  void Sleep(unsigned milliseconds) override {
    if (milliseconds != feed::kCycleSleepMs) ADD_FAILURE() << "slept " << milliseconds << " ms";
    Enter("Sleep(" + std::to_string(milliseconds) + ")");
  }

  std::uint64_t Milliseconds() override { return clock_ms_; }

  void OpenForReading(const std::string& name) override {
    std::string op = "Open(" + name + ")";
    if (open_) ADD_FAILURE() << "opened the file while it was open";
    Enter(op, /*journal=*/false);
    if (next_reading_ >= readings_.size()) {
      journal_.push_back(op);
      throw StopLoop{};
    }
    const Reading& reading = readings_[next_reading_++];
    if (!reading) Fail(op, "the file is absent");
    journal_.push_back(op);
    content_ = *reading;
    position_ = 0;
    open_ = true;
  }

  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    if (!open_) ADD_FAILURE() << "read from a closed file";
    if (capacity == 0) ADD_FAILURE() << "asked for a block of nothing";
    Enter("Read");
    const std::size_t count = std::min({capacity, block_size_, content_.size() - position_});
    content_.copy(into, count, position_);
    position_ += count;
    if (count != 0) clock_ms_ += clock_per_read_;
    return count;
  }

  void CloseFile() override {
    if (!open_) ADD_FAILURE() << "closed a file that was not open";
    Enter("Close");
    open_ = false;
  }

  void CloseAllFiles() override {
    journal_.push_back("CloseAll");
    open_ = false;
  }

  void EndProcess(int exit_code) override {
    ADD_FAILURE() << "the loop ended the process with " << exit_code;
    throw StopLoop{};
  }

 private:
  // Counts the call, then ends the run or fails it when told to; otherwise journals it unless
  // the caller journals it itself.
  void Enter(const std::string& op, bool journal = true) {
    ++calls_;
    if (calls_ > kRunaway) {
      ADD_FAILURE() << "the loop ran away: more than " << kRunaway << " host calls";
      throw StopLoop{};
    }
    if (calls_ == stop_at_) {
      journal_.push_back(op + " (stopped)");
      throw StopLoop{};
    }
    if (fail_calls_.count(calls_) != 0) Fail(op, "call " + std::to_string(calls_) + " fails");
    auto it = fail_next_.find(op);
    if (it != fail_next_.end() && it->second > 0) {
      --it->second;
      Fail(op, "told to fail");
    }
    if (journal) journal_.push_back(op);
  }

  [[noreturn]] void Fail(const std::string& op, const std::string& why) {
    journal_.push_back(op + "!");
    throw platform::Failure(op + ": " + why);
  }

  // No test script needs anywhere near this many calls; a loop stuck retrying for ever does.
  static constexpr int kRunaway = 100000;

  std::vector<Reading> readings_;
  std::size_t block_size_;
  std::size_t next_reading_ = 0;
  std::string content_;
  std::size_t position_ = 0;
  bool open_ = false;
  std::uint64_t clock_ms_ = 0;
  std::uint64_t clock_per_read_ = 0;

  int calls_ = 0;
  int stop_at_ = -1;
  std::set<int> fail_calls_;
  std::map<std::string, int> fail_next_;
  std::function<void()> on_yield_;
  std::vector<std::string> journal_;
};

// A host for a whole program, which may end through QUIT: the end is journaled and stops the run.
class EndingHost : public FakeHost {
 public:
  using FakeHost::FakeHost;
  void EndProcess(int exit_code) override {
    Note("EndProcess(" + std::to_string(exit_code) + ")");
    throw StopLoop{};
  }
};

// What the loop handed over at a change.
struct Handover {
  std::string freq;
  std::string freqold;
  double freqflo = 0;

  bool operator==(const Handover&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Handover& h) {
  return out << "{freq " << Visible(h.freq) << ", freqold " << Visible(h.freqold) << ", freqflo "
             << h.freqflo << "}";
}

// A change handler that records each hand-over, with the freqold of the loop it watches, and
// then takes its steps through the rule, each step noting itself in the host's journal
// ("handler NAME", "handler NAME!" when it fails).
class RecordingHandler : public feed::ChangeHandler {
 public:
  explicit RecordingHandler(FakeHost& host, std::vector<std::string> steps = {"show"})
      : host_(host), steps_(std::move(steps)) {}

  void Watch(const feed::PollLoop& loop) { loop_ = &loop; }

  // The next `times` attempts of the named step fail.
  void FailStep(const std::string& step, int times) { fail_[step] += times; }

  void OnChange(const feed::Reading& reading, feed::RetryRule& rule) override {
    handovers_.push_back({reading.freq, loop_->state().freqold, reading.freqflo});
    for (const std::string& step : steps_) {
      rule.Run([&] {
        attempts_.push_back({step, loop_->state().freqold});
        int& failures = fail_[step];
        if (failures > 0) {
          --failures;
          host_.Note("handler " + step + "!");
          throw platform::Failure("handler step " + step + " fails");
        }
        host_.Note("handler " + step);
      });
    }
  }

  const std::vector<Handover>& handovers() const { return handovers_; }
  // Each attempt of a step, with the freqold it saw.
  const std::vector<std::pair<std::string, std::string>>& attempts() const { return attempts_; }

 private:
  const feed::PollLoop* loop_ = nullptr;
  FakeHost& host_;
  std::vector<std::string> steps_;
  std::map<std::string, int> fail_;
  std::vector<Handover> handovers_;
  std::vector<std::pair<std::string, std::string>> attempts_;
};

// Runs the loop until the host ends it. Any other way out fails the test (a std::exception
// propagates to the test body).
inline void RunUntilStopped(feed::PollLoop& loop) {
  try {
    loop.Run();
  } catch (const StopLoop&) {
  }
}

}  // namespace station_test
