// SPDX-License-Identifier: MIT
// A logger that is busy with a dialog open turns the programs' calls away for a while. Each
// program waits it out at start-up, in Get Data and in Set Rig: the call is made again and lands
// once, the window keeps painting and answering, and a click made meanwhile runs after the
// handler that waited. A logger that refuses call after call has Set Rig ask after 10 s in all.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "busy_sides.h"
#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using drive::BusyWay;

constexpr auto kSpell = 3s;

using Side = BusySide;
const Side& kVantic = kBusyVantic;
const Side& kOstrel = kBusyOstrel;

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

// What the test saw of a window while its program waited out a spell.
struct Watched {
  bool finished = false;   // the watched box showed what the handler writes
  bool repainted = false;  // a repaint asked for from outside was done before that
  std::chrono::milliseconds slowest_answer{0};
  std::chrono::milliseconds took{0};  // from the start of the spell to the box's text
};

// Asks the window to repaint and watches it until `box` shows `expected`, probing meanwhile how
// fast the window answers. The box still showing its old text when the update region is found
// empty shows that the repaint came while the handler waited. Only the window is asked: in a
// filter spell the stand-in would turn the test's own calls away too.
Watched WatchSpell(const Program& program, int box, const std::string& expected,
                   std::chrono::steady_clock::time_point spell_start) {
  Watched seen;
  HWND window = program.window();
  InvalidateRect(window, nullptr, TRUE);
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until && program.Running()) {
    const auto answer = drive::AnswerTime(window, 15s);
    if (!answer) break;
    seen.slowest_answer = std::max(seen.slowest_answer,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(*answer));
    if (!seen.repainted && !GetUpdateRect(window, nullptr, FALSE)) {
      seen.repainted = program.Text(box) != expected;
    }
    if (program.Text(box) == expected) {
      seen.finished = true;
      seen.took = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - spell_start);
      break;
    }
    std::this_thread::sleep_for(20ms);  // the probing interval
  }
  return seen;
}

class BusyLoggerTest : public StationTest {
 protected:
  // The journal since `mark` once it has `count` lines (the spell is over when this is asked).
  std::vector<std::string> JournalOf(std::size_t mark, std::size_t count) {
    WaitUntil([&] { return JournalSince(mark).size() >= count; });
    return JournalSince(mark);
  }

  void Report(const Side& side, const char* moment, BusyWay way, const Watched& seen,
              long refusals) {
    std::ostringstream line;
    line << "busy spell of 3 s: " << side.name << " " << kArch << ", " << moment << ", "
         << Narrow(drive::BusyWayName(way)) << ": done " << std::fixed << std::setprecision(2)
         << seen.took.count() / 1000.0 << " s after the spell began, " << refusals
         << " calls refused, repainted during the wait: " << (seen.repainted ? "yes" : "no")
         << ", slowest answer of the window " << seen.slowest_answer.count() << " ms";
    std::cout << line.str() << std::endl;
  }

  void ExpectAliveAndQuiet(Program& program) {
    EXPECT_TRUE(program.Running()) << "the program ended";
    const auto message = program.WaitForMessageBox(0ms);
    EXPECT_FALSE(message.has_value()) << *message;
  }

  // One program through the three moments of one way of being busy.
  void WaitsOutEachMoment(const Side& side, BusyWay way) {
    SCOPED_TRACE(std::string(side.name) + ", " + Narrow(drive::BusyWayName(way)));
    StartStandin();
    long refused = standin->Refusals();

    // Start-up: the window is shown, then the binding waits for the logger.
    std::size_t mark = JournalSize();
    auto spell_start = std::chrono::steady_clock::now();
    standin->Busy(way, kSpell);
    std::unique_ptr<Program> program = Start(side.exe(), side.caption);
    ASSERT_TRUE(program->window());
    Watched seen = WatchSpell(*program, side.receive_box, "14074", spell_start);
    ASSERT_TRUE(seen.finished) << "start-up did not get through";
    long now_refused = standin->Refusals();
    Report(side, "start-up", way, seen, now_refused - refused);
    EXPECT_GT(now_refused, refused) << "the logger was not busy at start-up; nothing tested";
    EXPECT_TRUE(seen.repainted) << "the window did not repaint while it waited";
    EXPECT_EQ(CallNames(JournalOf(mark, side.refresh_calls.size())), side.refresh_calls)
        << Dump(JournalSince(mark));
    ExpectAliveAndQuiet(*program);
    refused = now_refused;

    // Get Data, with Set Rig clicked while it waits; then Set Rig, with Get Data clicked.
    if (side.name == kOstrel.name) program->SetText(ostrel::kAzimuthEntry, "135");
    struct Moment {
      const char* name;
      int first, second;  // buttons
      int box;
      std::string shows;
      std::vector<std::string> calls;
    };
    const Moment moments[] = {
        {"Get Data", side.get_data, side.set_rig, side.receive_box, "14074",
         Then(side.refresh_calls, side.set_rig_calls)},
        {"Set Rig", side.set_rig, side.get_data, side.set_rig_box, side.set_rig_shows,
         Then(side.set_rig_calls, side.refresh_calls)},
    };
    for (const Moment& m : moments) {
      SCOPED_TRACE(m.name);
      program->SetText(m.box, kMarker);
      mark = JournalSize();
      spell_start = std::chrono::steady_clock::now();
      standin->Busy(way, kSpell);
      program->Click(m.first);
      // Posted behind the first: it arrives while the first handler waits for the logger.
      program->Click(m.second);
      seen = WatchSpell(*program, m.box, m.shows, spell_start);
      ASSERT_TRUE(seen.finished) << m.name << " did not get through";
      const std::vector<std::string> calls = JournalOf(mark, m.calls.size());
      now_refused = standin->Refusals();
      Report(side, m.name, way, seen, now_refused - refused);
      EXPECT_GT(now_refused, refused) << "the logger was not busy; nothing tested";
      EXPECT_TRUE(seen.repainted) << "the window did not repaint while it waited";
      // Each call once, and the second click's sequence whole after the first's.
      EXPECT_EQ(CallNames(calls), m.calls) << Dump(calls);
      ExpectAliveAndQuiet(*program);
      refused = now_refused;
    }
    StopStandin();
  }
};

// Each program against each way a logger turns a call away.
struct BusyCase {
  const char* name;
  const Side* side;
  BusyWay way;
};

void PrintTo(const BusyCase& c, std::ostream* out) { *out << c.name; }

class BusyWaitTest : public BusyLoggerTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(BusyWaitTest, WaitsOutEachMoment) { WaitsOutEachMoment(*GetParam().side, GetParam().way); }

INSTANTIATE_TEST_SUITE_P(
    EachProgramAndWay, BusyWaitTest,
    testing::Values(BusyCase{"VanticFilter", &kVantic, BusyWay::Filter},
                    BusyCase{"VanticCallRejected", &kVantic, BusyWay::CallRejected},
                    BusyCase{"VanticRetryLater", &kVantic, BusyWay::RetryLater},
                    BusyCase{"OstrelFilter", &kOstrel, BusyWay::Filter},
                    BusyCase{"OstrelCallRejected", &kOstrel, BusyWay::CallRejected},
                    BusyCase{"OstrelRetryLater", &kOstrel, BusyWay::RetryLater}),
    [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// The real patience, one for the whole action: a logger that takes each call only after a spell
// of 3 s makes Set Rig ask after about 10 s in all, though no call of its six waited that long.
// Retry starts Set Rig again from its first call, binding anew: the calls taken before the
// question are made again, and then the rest.
TEST_F(BusyLoggerTest, AnActionRefusedCallAfterCallAsksAfterTenSecondsInAll) {
  StartStandin();
  std::unique_ptr<Program> vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(vantic::kReceiveBox, "14074"));
  vantic->SetText(vantic::kPushedBox, kMarker);
  const std::size_t mark = JournalSize();
  standin->Busy(BusyWay::EveryCall, kSpell);
  const auto start = std::chrono::steady_clock::now();
  vantic->Click(vantic::kSetRigButton);
  const auto message = vantic->WaitForMessageBox();
  ASSERT_TRUE(message.has_value()) << "Set Rig was never asked about";
  const double after =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::vector<std::string> before_the_box = JournalSince(mark);
  std::cout << "busy call after call: Vantic " << kArch << " asked after " << std::fixed
            << std::setprecision(1) << after << " s, " << before_the_box.size()
            << " of Set Rig's 6 calls taken: " << *message << std::endl;
  const std::string lead =
      "Finish or close what is open in the logger (a dialog, say), then click Retry. Cancel leaves "
      "what you clicked undone, and Vantic keeps running. The logger is busy: it has refused "
      "Vantic's Set Rig for 10 s in all. ";
  EXPECT_EQ(message->substr(0, lead.size()), lead);
  EXPECT_LT(before_the_box.size(), kVantic.set_rig_calls.size())
      << "the patience was not the action's";
  standin->Busy(BusyWay::EveryCall, 0ms);
  vantic->AnswerMessageBox(IDRETRY);
  ASSERT_TRUE(vantic->WaitForText(vantic::kPushedBox, kVantic.set_rig_shows));
  std::vector<std::string> expected = CallNames(before_the_box);
  expected.insert(expected.end(), kVantic.set_rig_calls.begin(), kVantic.set_rig_calls.end());
  // The pushed value shows before the read-back: the journal is whole once its calls are in.
  EXPECT_TRUE(WaitUntil([&] { return JournalSince(mark).size() >= expected.size(); }));
  EXPECT_EQ(CallNames(JournalSince(mark)), expected) << Dump(JournalSince(mark));
  ExpectAliveAndQuiet(*vantic);
}

}  // namespace
}  // namespace e2e
