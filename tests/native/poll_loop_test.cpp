// SPDX-License-Identifier: MIT
// The poll of the frequency file: change detection, the order of the host calls in a cycle, and
// the retry rule under failures of every host call.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"
#include "platform/failure.h"
#include "feed/poll_loop.h"
#include "platform/failure.h"

namespace {

using station_test::FakeHost;
using station_test::Handover;
using station_test::Reading;
using station_test::RecordingHandler;
using station_test::RunUntilStopped;
using station_test::StopLoop;
using station_test::Visible;

using Journal = std::vector<std::string>;

const std::string kOpen = "Open(ft1000file)";
const std::string kSleep = "Sleep(250)";

// The host calls of one successful read of `text`, open to close: a read a block, and the read
// that finds the end.
Journal ReadOps(const std::string& text) {
  Journal ops{kOpen};
  const std::size_t blocks =
      (text.size() + station_test::kFakeBlockSize - 1) / station_test::kFakeBlockSize;
  ops.insert(ops.end(), blocks + 1, "Read");
  ops.push_back("Close");
  return ops;
}

Journal Join(std::initializer_list<Journal> parts) {
  Journal all;
  for (const Journal& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One loop over a script of readings, as the window runs it: freqold empty, freqflo 0.
struct Station {
  explicit Station(std::vector<Reading> readings, std::vector<std::string> handler_steps = {"show"},
                   std::size_t block_size = station_test::kFakeBlockSize,
                   feed::ReadLimits limits = {})
      : host(std::move(readings), block_size),
        handler(host, std::move(handler_steps)),
        loop(host, handler, limits),
        state(loop.state()) {
    handler.Watch(loop);
  }

  FakeHost host;
  RecordingHandler handler;
  feed::PollLoop loop;
  const feed::FeedState& state;
};

// Fails each host call of the clean run in turn, in a fresh station that `make` sets up alike.
void SweepOneFailure(const Station& clean, const std::function<std::unique_ptr<Station>()>& make) {
  const Journal& base = clean.host.journal();
  const int total_calls = clean.host.calls();

  // Index in the journal of each host call (the journal also holds the handler's notes).
  std::vector<std::size_t> call_index;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (base[i].rfind("handler ", 0) != 0) call_index.push_back(i);
  }
  ASSERT_EQ(call_index.size(), static_cast<std::size_t>(total_calls));

  for (int n = 1; n <= total_calls; ++n) {
    const std::size_t at = call_index[n - 1];
    std::string failed = base[at];
    if (failed.back() != '!') failed += '!';
    SCOPED_TRACE("host call " + std::to_string(n) + ": " + base[at]);

    std::unique_ptr<Station> station = make();
    Station& s = *station;
    s.host.FailCall(n);
    Journal expected(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(at));
    expected.push_back(failed);
    // The first cycle's yield and sleep come before the rule is in force; the yield and the
    // sleep of a retry wait (here the one after the absent file) are never guarded.
    const bool in_wait =
        (at >= 1 && base[at - 1].back() == '!') || (at >= 2 && base[at - 2].back() == '!');
    if (n <= 2 || in_wait) {
      EXPECT_THROW(s.loop.Run(), std::runtime_error);
      EXPECT_EQ(s.host.journal(), expected);
      continue;
    }
    RunUntilStopped(s.loop);
    expected.push_back("Yield");
    expected.push_back(kSleep);
    expected.insert(expected.end(), base.begin() + static_cast<std::ptrdiff_t>(at), base.end());
    EXPECT_EQ(s.host.journal(), expected);
    EXPECT_EQ(s.handler.handovers(), clean.handler.handovers());
    EXPECT_TRUE(s.state.freqold == clean.state.freqold)
        << "freqold " << Visible(s.state.freqold) << ", clean run " << Visible(clean.state.freqold);
  }
}

struct ChangeCase {
  const char* name;
  std::vector<Reading> readings;
  std::vector<Handover> expected;
};

TEST(PollLoopChanges, HandsOverExactlyTheReadingsThatDifferFromTheLastChange) {
  const std::vector<ChangeCase> cases = {
      {"first reading is a change", {"2810000"}, {{"2810000", "2810000", 2810000}}},
      {"same text rewritten is no change",
       {"2810000", "2810000", "2810000"},
       {{"2810000", "2810000", 2810000}}},
      {"another line end is a change with the same value",
       {"2810000", "2810000\r\n"},
       {{"2810000", "2810000", 2810000}, {"2810000\r", "2810000\r\n", 2810000}}},
      {"eight digits and a line end are cut to the digits",
       {"14425000\r\n"},
       {{"14425000", "14425000\r\n", 14425000}}},
      {"nine digits: compared whole, parsed from the first eight",
       {"144250000", "144250001"},
       {{"14425000", "144250000", 14425000}, {"14425000", "144250001", 14425000}}},
      {"the start of the last text alone is a change",
       {"2810000\r\n", "2810000"},
       {{"2810000\r", "2810000\r\n", 2810000}, {"2810000", "2810000", 2810000}}},
      {"appended lines are changes, the first line still gives the value",
       {"2810000\r\n", "2810000\r\n2820000\r\n"},
       {{"2810000\r", "2810000\r\n", 2810000}, {"2810000\r", "2810000\r\n2820000\r\n", 2810000}}},
      {"blanks between digits change the text, not the value",
       {"2810000", "28 10000"},
       {{"2810000", "2810000", 2810000}, {"28 10000", "28 10000", 2810000}}},
      {"emptied file hands over 0, then the old text is a change again",
       {"2810000", "", "2810000"},
       {{"2810000", "2810000", 2810000}, {"", "", 0}, {"2810000", "2810000", 2810000}}},
      {"text without digits hands over 0",
       {"2810000", "abc"},
       {{"2810000", "2810000", 2810000}, {"abc", "abc", 0}}},
      {"empty file at start is no change", {"", "", ""}, {}},
      {"absent file is retried and hands nothing over", {std::nullopt, std::nullopt}, {}},
      {"file appearing later is handed over at the retried open",
       {std::nullopt, std::nullopt, "2810000"},
       {{"2810000", "2810000", 2810000}}},
      {"file back with its old text is no change",
       {"2810000", std::nullopt, "2810000"},
       {{"2810000", "2810000", 2810000}}},
      {"file back with another text is a change",
       {"2810000", std::nullopt, "2820000"},
       {{"2810000", "2810000", 2810000}, {"2820000", "2820000", 2820000}}},
      {"a reading too large for a double is handed over once as 0, reading goes on",
       {"1E999", "1E999", "2810000"},
       {{"1E999", "1E999", 0}, {"2810000", "2810000", 2810000}}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Station s(c.readings);
    RunUntilStopped(s.loop);
    EXPECT_EQ(s.handler.handovers(), c.expected);
    if (c.expected.empty()) {
      EXPECT_EQ(s.state.freqold, "");
      EXPECT_EQ(s.state.freqflo, 0);
    } else {
      EXPECT_EQ(s.state.freqold, c.expected.back().freqold);
      EXPECT_EQ(s.state.freqflo, c.expected.back().freqflo);
    }
    EXPECT_FALSE(s.host.file_open());
  }
}

TEST(PollLoopCycle, YieldsSleepsThenReadsTheWholeFileAndHandsOverAfterTheClose) {
  Station s({"28", "28"});
  RunUntilStopped(s.loop);
  const Journal expected = Join({{"Yield", kSleep},
                                 ReadOps("28"),
                                 {"handler show"},
                                 {"Yield", kSleep},
                                 ReadOps("28"),  // no change: no handler
                                 {"Yield", kSleep, kOpen}});
  EXPECT_EQ(s.host.journal(), expected);
}

TEST(PollLoopCycle, ButtonsInTheCycleYieldSeeAClosedFileAnEmptyReadingAndTheLastValue) {
  Station s({"2810000", std::nullopt, "2820000"});
  struct Seen {
    bool open;
    std::string freq;
    double freqflo;
  };
  std::vector<Seen> seen;
  s.host.OnYield([&] { seen.push_back({s.host.file_open(), s.state.freq, s.state.freqflo}); });
  RunUntilStopped(s.loop);
  // Yields: cycle 1, cycle 2, the retry wait of the failed open, cycle 3.
  ASSERT_EQ(seen.size(), 4u);
  const double values[] = {0, 2810000, 2810000, 2820000};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("yield " + std::to_string(i + 1));
    EXPECT_FALSE(seen[i].open);
    EXPECT_EQ(seen[i].freq, "");
    EXPECT_EQ(seen[i].freqflo, values[i]);
  }
}

TEST(PollLoopRetry, AFailedReadWaitsWithTheFileOpenAndTheCharactersReadSoFar) {
  // The first reading differs from freqold, the second equals it: both ways of holding what was
  // read show it whole at the wait.
  Station s({"2810000", "2810000"});
  // Calls: Yield, Sleep, Open, then a read a block: call 5 reads the second block. The first
  // cycle takes three calls more than a clean one (the failed read and the wait).
  s.host.FailCall(5);
  const int first_cycle = 2 + static_cast<int>(ReadOps("2810000").size()) + 3;
  s.host.FailCall(first_cycle + 5);
  struct Seen {
    bool open;
    std::string freq;
    std::string read;
    std::string freqold;
  };
  std::vector<Seen> seen;
  s.host.OnYield([&] {
    seen.push_back({s.host.file_open(), s.state.freq,
                    s.state.freqold.substr(0, s.state.read_length), s.state.freqold});
  });
  RunUntilStopped(s.loop);
  ASSERT_EQ(seen.size(), 5u);  // cycle 1, its retry wait, cycle 2, its retry wait, cycle 3
  for (std::size_t wait : {1u, 3u}) {
    SCOPED_TRACE("retry wait at yield " + std::to_string(wait + 1));
    EXPECT_TRUE(seen[wait].open);
    EXPECT_EQ(seen[wait].freq, "");
    EXPECT_EQ(seen[wait].read, "2810");
  }
  EXPECT_EQ(seen[3].freqold, "2810000") << "the last change was lost while it matched";
  EXPECT_EQ(seen[2].read, "") << "the cycle's yield sees no reading";
  EXPECT_EQ(s.handler.handovers(), (std::vector<Handover>{{"2810000", "2810000", 2810000}}));
}

TEST(PollLoopRetry, AReadThatKeepsFailingIsRetriedAfterEveryWaitUntilItWorks) {
  Station s({"28"});
  s.host.FailNext("Read", 3);
  RunUntilStopped(s.loop);
  const Journal expected = {"Yield", kSleep,         kOpen,   "Read!", "Yield", kSleep, "Read!",
                            "Yield", kSleep,         "Read!", "Yield", kSleep,  "Read", "Read",
                            "Close", "handler show", "Yield", kSleep,  kOpen};
  EXPECT_EQ(s.host.journal(), expected);
  EXPECT_EQ(s.handler.handovers(), (std::vector<Handover>{{"28", "28", 28}}));
}

// A failing host call is retried alone after one yield and one sleep, nothing before it runs
// again, and what is handed over is exactly what a run without the failure hands over. The texts
// take several blocks, and each meets the one before in another way, so that a failure falls in
// the middle of a text, on its short last block, on the read that finds the end, and while the
// text read still equals freqold or after it has left it; a second block size moves every edge.
TEST(PollLoopRetry, FailingAnyOneHostCallChangesNothingButAddsOneWait) {
  const std::vector<Reading> readings = {
      "2810000\r\n",      // the first: differs from the first block on
      "2810000\r\n",      // the same text, block for block
      std::nullopt,       // absent: the open waits
      "2810000\r\n\r\n",  // longer: the same blocks, then more
      "2810000\r",        // shorter: ends inside the last text
      "144250000",        // another text from the first block on
      "144250001",        // the same blocks but the last
      "14425001",         // the same first block, then shorter and different
      "",                 // emptied
      "2810000"};
  const std::vector<Handover> handovers = {{"2810000\r", "2810000\r\n", 2810000},
                                           {"2810000\r", "2810000\r\n\r\n", 2810000},
                                           {"2810000\r", "2810000\r", 2810000},
                                           {"14425000", "144250000", 14425000},
                                           {"14425000", "144250001", 14425000},
                                           {"14425001", "14425001", 14425001},
                                           {"", "", 0},
                                           {"2810000", "2810000", 2810000}};
  const std::vector<std::string> steps = {"bind", "push"};
  for (std::size_t block_size : {station_test::kFakeBlockSize, std::size_t{3}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block_size));
    Station clean(readings, steps, block_size);
    RunUntilStopped(clean.loop);
    ASSERT_EQ(clean.handler.handovers(), handovers);
    SweepOneFailure(clean, [&] { return std::make_unique<Station>(readings, steps, block_size); });
  }
}

// Long texts, with the bounds made small so that short texts cross them: the first `exact`
// characters are compared and kept, the rest told apart by length and digest, and a long reading
// pumps the window as the host's clock goes on. A failure anywhere (before the bound, on it,
// after it, in the middle of the digested rest, at a pump between blocks) still resumes where it
// stopped, the digest's state with it, and gives the same hand-overs as a run without it.
TEST(PollLoopLongTexts, BeyondTheExactBoundEveryChangeCountsUnderFailuresAnywhere) {
  const feed::ReadLimits limits{/*exact=*/10, /*cap=*/1000, /*pump_every_ms=*/50};
  const std::string long_text = "2810000\r\n0123456789abcdefghijklmnopqrstuvwxyz";  // 45
  auto changed_at = [&](std::size_t at) {
    std::string text = long_text;
    text[at] = '#';
    return text;
  };
  const std::vector<Reading> readings = {
      long_text,
      long_text,                         // the same: no change
      changed_at(long_text.size() - 1),  // the last character
      long_text,
      changed_at(20),  // in the middle of the rest
      changed_at(10),  // the first character past the bound
      changed_at(9),   // the last one kept
      changed_at(9),
      long_text + "x",  // longer
      long_text,
      "2810000",  // an ordinary reading again
  };
  std::vector<Handover> handovers;
  const double value = 2810000;
  for (const std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u, 8u, 9u}) {
    const std::string& text = *readings[i];
    handovers.push_back({text.substr(0, 8), text.substr(0, limits.exact), value});
  }
  handovers.push_back({"2810000", "2810000", value});
  const std::vector<std::string> steps = {"push"};
  for (std::size_t block_size : {station_test::kFakeBlockSize, std::size_t{3}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block_size));
    auto make = [&] {
      auto station = std::make_unique<Station>(readings, steps, block_size, limits);
      station->host.ClockPerRead(20);  // a pump every third block past the bound
      return station;
    };
    const std::unique_ptr<Station> clean = make();
    RunUntilStopped(clean->loop);
    ASSERT_EQ(clean->handler.handovers(), handovers);
    EXPECT_EQ(clean->state.freqold_length, 7u);
    SweepOneFailure(*clean, make);
  }
}

// The bounds as the programs have them, with texts of several of the loop's blocks; the two
// reads after the pump where a reading passes its exact characters fail, so that the digest of
// the rest goes on across a failed read.
TEST(PollLoopLongTexts, ALongFileIsHeldToItsExactStartAndStillComparedWhole) {
  const std::size_t block = feed::kReadBlockSize;
  std::string log;
  while (log.size() < 3 * block + 100) log += "28100000\r\n";
  std::string last_changed = log;
  last_changed.back() = '\r';
  const std::vector<Reading> readings = {log, log, last_changed, last_changed, "2810000\r\n"};
  const std::size_t whole_blocks = SIZE_MAX;
  Station s(readings, {"push"}, whole_blocks);
  s.host.OnYield([&] {
    const Journal& j = s.host.journal();  // a pump between reads, not a retry wait
    if (s.host.file_open() && j[j.size() - 2] == "Read") s.host.FailNext("Read", 2);
  });
  RunUntilStopped(s.loop);
  const std::string start = log.substr(0, feed::ReadLimits{}.exact);
  EXPECT_EQ(s.handler.handovers(), (std::vector<Handover>{{"28100000", start, 28100000},
                                                          {"28100000", start, 28100000},
                                                          {"2810000\r", "2810000\r\n", 2810000}}));
  EXPECT_LE(s.state.freqold.capacity(), 2 * feed::ReadLimits{}.exact);
}

TEST(PollLoopLongTexts, AReadingEndsAtTheCapWithoutAskingForMore) {
  const feed::ReadLimits limits{/*exact=*/4, /*cap=*/10, /*pump_every_ms=*/50};
  const std::string text = "2810000\r\n2820000\r\n";
  std::string changed_past_cap = text;
  changed_past_cap[12] = '9';
  std::string changed_before_cap = text;
  changed_before_cap[9] = '9';
  const std::vector<Reading> readings = {text, changed_past_cap, text.substr(0, 10),
                                         changed_before_cap};
  Station s(readings, {"show"}, station_test::kFakeBlockSize, limits);
  RunUntilStopped(s.loop);
  EXPECT_EQ(s.handler.handovers(),
            (std::vector<Handover>{{"2810", "2810", 2810}, {"2810", "2810", 2810}}));
  // 4 + 4 + 2 characters, a pump where the reading passes the exact ones, and no read that
  // would find the end.
  const Journal one_reading = {kOpen, "Read", "Read", "Yield", "Read", "Close"};
  const Journal& j = s.host.journal();
  EXPECT_EQ(Journal(j.begin() + 2, j.begin() + 8), one_reading);
  EXPECT_EQ(s.state.freqold_length, 10u);
}

// The reading's length at each pump of a long reading, for reads that take that long on the
// host's clock: the block that passes the exact characters pumps (the last pump came before the
// cycle's sleep), and then each block that ends 50 ms or more after the last pump.
TEST(PollLoopLongTexts, ALongReadingPumpsTheWindowWhenTheTimeHasComeNotByItsLength) {
  struct PumpCase {
    std::uint64_t ms_per_read;
    std::vector<std::uint64_t> pumped_at;
  };
  const PumpCase cases[] = {
      {0, {8}},
      {20, {8, 20, 32}},
      {49, {8, 16, 24, 32, 40}},
      {50, {8, 12, 16, 20, 24, 28, 32, 36, 40}},
  };
  const feed::ReadLimits limits{/*exact=*/4, /*cap=*/1000, /*pump_every_ms=*/50};
  for (const PumpCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms_per_read) + " ms a read");
    Station s({std::string(40, '7')}, {"show"}, station_test::kFakeBlockSize, limits);
    s.host.ClockPerRead(c.ms_per_read);
    std::vector<std::uint64_t> pumped_at;
    s.host.OnYield([&] {
      if (s.host.file_open()) pumped_at.push_back(s.state.read_length);
    });
    RunUntilStopped(s.loop);
    EXPECT_EQ(pumped_at, c.pumped_at);
    EXPECT_EQ(s.handler.handovers().size(), 1u);
  }
}

TEST(PollLoopLongTexts, QuitInTheMiddleOfALongReadingEndsWithTheFileClosed) {
  const feed::ReadLimits limits{/*exact=*/4, /*cap=*/1000, /*pump_every_ms=*/50};
  const std::string text(20, '7');
  station_test::EndingHost host({text, text + "7"});
  host.ClockPerRead(25);
  RecordingHandler handler(host);
  feed::PollLoop loop(host, handler, limits);
  handler.Watch(loop);
  const feed::FeedState& state = loop.state();
  std::vector<std::string> seen;  // the file's state and what was read, at each yield
  bool quit = false;
  host.OnYield([&] {
    seen.push_back((host.file_open() ? "open " : "closed ") +
                   state.freqold.substr(0, state.read_length) + "/" +
                   std::to_string(state.read_length));
    if (quit && host.file_open()) {  // QUIT, as the window's button does it
      host.CloseAllFiles();
      host.EndProcess(0);
    }
  });
  loop.RunCycle();
  EXPECT_EQ(host.journal(), (Journal{"Yield", kSleep, kOpen, "Read", "Read", "Yield", "Read",
                                     "Read", "Yield", "Read", "Read", "Close", "handler show"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"closed /0", "open 7777/8", "open 7777/16"}));
  quit = true;
  RunUntilStopped(loop);
  const Journal& j = host.journal();
  EXPECT_EQ(Journal(j.end() - 3, j.end()), (Journal{"Yield", "CloseAll", "EndProcess(0)"}));
  EXPECT_FALSE(host.file_open());
  EXPECT_EQ(handler.handovers().size(), 1u);
}

TEST(PollLoopRetry, AFailureInTheRetryWaitItselfIsNotRetried) {
  // Fail a host call from the second cycle on, then the wait's yield or its sleep.
  const std::vector<Reading> readings = {"28", "29"};
  Station clean(readings);
  RunUntilStopped(clean.loop);
  const Journal& base = clean.host.journal();  // no handler note before the second cycle
  const std::size_t second_cycle = 3 + ReadOps("28").size();
  ASSERT_EQ(base[second_cycle], "Yield");

  const std::vector<std::string> ops = {"Yield", kSleep, kOpen, "Read", "Close"};
  for (const std::string& op : ops) {
    std::size_t at = second_cycle;
    while (base[at] != op) ++at;
    // Host call number at + 1, less the one handler note that precedes it in the journal.
    const int n = static_cast<int>(at);
    for (const std::string& wait_op : {std::string("Yield"), kSleep}) {
      SCOPED_TRACE(op + " fails, then the wait's " + wait_op);
      Station s(readings);
      s.host.FailCall(n);
      s.host.FailCall(n + (wait_op == "Yield" ? 1 : 2));
      EXPECT_THROW(s.loop.Run(), std::runtime_error);
      Journal expected(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(at));
      expected.push_back(op + "!");
      if (wait_op == kSleep) expected.push_back("Yield");
      expected.push_back(wait_op + "!");
      EXPECT_EQ(s.host.journal(), expected);
    }
  }
}

TEST(PollLoopRetry, AFailingHandlerStepIsRetriedAloneWithTheNewTextAlreadyKept) {
  Station s({"2810000", "2810000"}, {"bind", "push", "show"});
  s.handler.FailStep("push", 2);
  RunUntilStopped(s.loop);
  const Journal expected = Join({{"Yield", kSleep},
                                 ReadOps("2810000"),
                                 {"handler bind", "handler push!", "Yield", kSleep, "handler push!",
                                  "Yield", kSleep, "handler push", "handler show"},
                                 {"Yield", kSleep},
                                 ReadOps("2810000"),
                                 {"Yield", kSleep, kOpen}});
  EXPECT_EQ(s.host.journal(), expected);
  const std::vector<std::pair<std::string, std::string>> attempts = {{"bind", "2810000"},
                                                                     {"push", "2810000"},
                                                                     {"push", "2810000"},
                                                                     {"push", "2810000"},
                                                                     {"show", "2810000"}};
  EXPECT_EQ(s.handler.attempts(), attempts);
  EXPECT_EQ(s.handler.handovers(), (std::vector<Handover>{{"2810000", "2810000", 2810000}}));
}

TEST(PollLoopRetry, AHandlerStepThatKeepsFailingHoldsTheLoopInItsWaits) {
  Station s({"2810000", "2820000"}, {"push"});
  s.handler.FailStep("push", 1000);
  const int before_handler = 2 + static_cast<int>(ReadOps("2810000").size());
  s.host.StopAtCall(before_handler + 2 * 10 + 1);  // after ten waits
  RunUntilStopped(s.loop);
  EXPECT_EQ(s.handler.attempts().size(), 11u);
  EXPECT_EQ(s.handler.handovers().size(), 1u);  // the file is not read meanwhile
  EXPECT_EQ(s.state.freqold, "2810000");
}

TEST(PollLoopRetry, FromTheSecondCycleOnTheRuleStaysInForce) {
  Station s({"28", "28"});
  s.loop.RunCycle();
  const int first_cycle = 2 + static_cast<int>(ReadOps("28").size());
  s.host.FailCall(first_cycle + 1);  // the second cycle's yield
  s.host.FailCall(first_cycle + 5);  // its sleep, after the wait and the retried yield
  s.loop.RunCycle();
  const Journal expected =
      Join({{"Yield", kSleep},
            ReadOps("28"),
            {"handler show"},
            {"Yield!", "Yield", kSleep, "Yield", kSleep + "!", "Yield", kSleep, kSleep},
            ReadOps("28")});
  EXPECT_EQ(s.host.journal(), expected);
}

}  // namespace

// A change handler whose one step throws `fault` the first time it runs.
class FaultingHandler : public feed::ChangeHandler {
 public:
  explicit FaultingHandler(std::function<void()> fault) : fault_(std::move(fault)) {}
  void OnChange(const feed::Reading&, feed::RetryRule& rule) override {
    rule.Run([&] {
      ++runs;
      if (runs == 1) fault_();
    });
  }
  int runs = 0;

 private:
  std::function<void()> fault_;
};

struct FaultCase {
  const char* what;
  std::function<void()> fault;
  bool retried;
};

TEST(PollLoopRetry, OnlyOperatingFailuresAreRetriedAProgramFaultEndsTheLoopAtOnce) {
  const FaultCase cases[] = {
      {"the logger refused", [] { throw platform::Failure("refused"); }, true},
      {"the platform failed", [] { throw platform::Failure("The file could not be read"); }, true},
      {"a logic error", [] { throw std::logic_error("bug"); }, false},
      {"an argument out of range", [] { throw std::out_of_range("bug"); }, false},
      {"memory exhausted", [] { throw std::bad_alloc(); }, false},
      {"a runtime error of the library", [] { throw std::runtime_error("bug"); }, false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host({"2810000", "2810000"});
    FaultingHandler handler(c.fault);
    feed::PollLoop loop(host, handler);
    const std::size_t before_change = 2 + ReadOps("2810000").size();
    if (c.retried) {
      loop.RunCycle();
      EXPECT_EQ(handler.runs, 2);
      EXPECT_EQ(host.journal(), Join({{"Yield", kSleep}, ReadOps("2810000"), {"Yield", kSleep}}));
    } else {
      bool passed_through = false;
      try {
        loop.RunCycle();
      } catch (const platform::Failure&) {
      } catch (const std::exception&) {
        passed_through = true;
      }
      EXPECT_TRUE(passed_through);
      EXPECT_EQ(handler.runs, 1);
      EXPECT_EQ(host.journal().size(), before_change) << "the fault was waited on";
    }
  }
}
