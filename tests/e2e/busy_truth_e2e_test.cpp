// SPDX-License-Identifier: MIT
// What the operator is told about a busy logger, and what each answer then does: a write the
// logger took before it refused the read-back is shown at once and named in the question; an
// interface query refused for longer than the patience is asked about as any busy call; two Set
// Rig clicks with different azimuths held in one wait are both sent, in order.
#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "busy_sides.h"
#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using drive::BusyWay;

constexpr auto kEndless = 120s;  // a spell that the test ends itself

class BusyTruthTest : public StationTest {
 protected:
  std::unique_ptr<Program> program;
};

struct TakenCase {
  const char* name;
  const BusySide* side;
  const wchar_t* write;       // the call that goes through before the logger's dialog opens
  std::string taken;          // how the question names what the logger took
  std::string shown_at_once;  // the box that shows it, with its text, before any answer
  bool retry;
};

void PrintTo(const TakenCase& c, std::ostream* out) { *out << c.name; }

class TakenThenRefused : public BusyTruthTest, public testing::WithParamInterface<TakenCase> {};

// Set Rig's write goes through, then its read-back is refused past the patience: the window
// already shows what the logger holds, and the question says what the logger has taken before
// what Retry and Cancel do. Cancel leaves it at that; Retry makes the press again whole, which
// sends the same value again.
TEST_P(TakenThenRefused, TheQuestionSaysWhatTheLoggerAlreadyTook) {
  const TakenCase& c = GetParam();
  StartStandin();
  program = Start(c.side->exe(), c.side->caption);
  ASSERT_TRUE(program->WaitForText(c.side->receive_box, "14074"));
  if (c.side == &kBusyOstrel) program->SetText(ostrel::kAzimuthEntry, "135");
  program->SetText(c.side->set_rig_box, kMarker);
  const std::size_t mark = JournalSize();
  standin->BusyAfter(c.write, kEndless);
  program->Click(c.side->set_rig);
  const auto message = program->WaitForMessageBox();
  ASSERT_TRUE(message.has_value());
  const std::string lead = "The logger has taken " + c.taken + "; reading it back was refused. ";
  EXPECT_EQ(message->substr(0, lead.size()), lead) << *message;
  EXPECT_NE(message->find("Retry makes Set Rig again from the start and sends " + c.taken +
                          " again. Cancel leaves the logger with " + c.taken +
                          " without reading it back, and " + c.side->name + " keeps running."),
            std::string::npos)
      << *message;
  if (c.side == &kBusyVantic) {
    EXPECT_EQ(program->Text(vantic::kPushedBox), c.shown_at_once) << "shown before any answer";
  }
  standin->Busy(BusyWay::CallRejected, 0ms);
  program->AnswerMessageBox(c.retry ? IDRETRY : IDCANCEL);
  const std::string write = drive::Narrow(c.write);
  if (c.retry) {
    ASSERT_NE(WaitForCall(write, mark, 2), "") << Dump(JournalSince(mark));
    EXPECT_TRUE(program->WaitForText(c.side->set_rig_box, c.side->set_rig_shows));
  } else {
    EXPECT_TRUE(WaitUntil([&] { return !program->WaitForMessageBox(0ms).has_value(); }));
  }
  EXPECT_EQ(CountCalls(write, mark), c.retry ? 2 : 1) << Dump(JournalSince(mark));
  EXPECT_TRUE(program->Running());
  EXPECT_FALSE(program->WaitForMessageBox(0ms).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    EachSide, TakenThenRefused,
    testing::Values(
        TakenCase{"VanticCancel", &kBusyVantic, L"SetLogFrequencyEx", "2304100 kHz", "2304100",
                  false},
        TakenCase{"VanticRetry", &kBusyVantic, L"SetLogFrequencyEx", "2304100 kHz", "2304100",
                  true},
        TakenCase{"OstrelCancel", &kBusyOstrel, L"SetAntennaAzimuth", "the azimuth 135", "", false},
        TakenCase{"OstrelRetry", &kBusyOstrel, L"SetAntennaAzimuth", "the azimuth 135", "", true}),
    [](const testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.name); });

// A logger that keeps refusing the interface query at start-up (a dialog open right after the
// lookup) is a busy logger: Retry or Cancel, as for any busy call, never "Reinstall". Refused for
// 35 s, the start-up asks at about 10, 20 and 30 s; after the third Retry the logger answers and
// the program starts.
TEST_F(BusyTruthTest, AnInterfaceQueryRefusedPastThePatienceAsksRetryOrCancel) {
  StartStandin();
  standin->Busy(BusyWay::QueryInterface, 35s);
  const auto start = std::chrono::steady_clock::now();
  program = StartVantic();
  for (int asked = 0; asked < 3; ++asked) {
    const auto message = program->WaitForMessageBox(kPatience + 10s);
    ASSERT_TRUE(message.has_value()) << "question " << asked + 1 << " did not come";
    std::cout << "interface query refused: Vantic " << kArch << " asked after " << std::fixed
              << std::setprecision(1)
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s: " << *message << std::endl;
    EXPECT_NE(message->find("click Retry. Cancel ends Vantic."), std::string::npos) << *message;
    EXPECT_NE(message->find("The logger is busy: it has refused Vantic's start-up for"),
              std::string::npos)
        << *message;
    EXPECT_EQ(message->find("Reinstall"), std::string::npos) << *message;
    program->AnswerMessageBox(IDRETRY);
    ASSERT_TRUE(WaitUntil([&] { return !program->WaitForMessageBox(0ms).has_value(); }));
  }
  EXPECT_TRUE(program->WaitForText(vantic::kReceiveBox, "14074", kPatience + 10s));
  EXPECT_FALSE(program->WaitForMessageBox(0ms).has_value());
  EXPECT_TRUE(program->Running());
}

// Two Set Rig clicks with different azimuths made in one wait are two clicks: both azimuths are
// sent, in the order typed, once the logger answers. The same azimuth clicked twice is one.
TEST_F(BusyTruthTest, TwoSetRigClicksWithDifferentAzimuthsHeldInOneWaitAreBothSent) {
  StartStandin();
  program = StartOstrel();
  ASSERT_TRUE(program->WaitForText(ostrel::kReceiveBox, "14074"));
  const std::size_t mark = JournalSize();
  const long before = standin->Refusals();
  standin->Busy(BusyWay::CallRejected, 3s);
  program->Click(ostrel::kGetDataButton);
  EXPECT_TRUE(WaitUntil([&] { return standin->Refusals() > before; }));
  for (const char* azimuth : {"90", "180", "180"}) {
    program->SetText(ostrel::kAzimuthEntry, azimuth);
    ASSERT_TRUE(program->ClickAndWaitForItsTurn(ostrel::kSetRigButton));
  }
  ASSERT_NE(WaitForCall("SetAntennaAzimuth(", mark, 2), "") << Dump(JournalSince(mark));
  EXPECT_TRUE(WaitUntil([&] {
    return CountCalls("getband", mark) >= 3;  // Get Data's and both Set Rigs' read-backs
  }));
  std::vector<std::string> azimuths;
  for (const std::string& line : JournalSince(mark)) {
    if (line.rfind("SetAntennaAzimuth(", 0) == 0) azimuths.push_back(line);
  }
  EXPECT_EQ(azimuths, (std::vector<std::string>{"SetAntennaAzimuth(R8 byval 90) -> EMPTY",
                                                "SetAntennaAzimuth(R8 byval 180) -> EMPTY"}))
      << Dump(JournalSince(mark));
  EXPECT_TRUE(program->Running());
}

}  // namespace
}  // namespace e2e
