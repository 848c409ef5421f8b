// SPDX-License-Identifier: MIT
// Every push made fresh, whatever fails in the middle: a logger restarted during a push gets the
// waiting reading with no click, a band changed while the push was refused is the band pushed, a
// refused read-back pushes the same reading again and never an older one, a click's Retry meets
// the logger as it is then, a logger busy at its interface query is waited out, clicks held
// during a wait run in their order with what they read at the click, and QUIT ends the program
// while a slow call is out.
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "busy_sides.h"
#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using drive::BusyWay;
using std::chrono::steady_clock;

constexpr auto kEndless = 120s;  // a spell that the test ends itself

double SecondsSince(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// Ends the stand-in as a crash or the task manager would: nothing revoked, nothing said.
void Kill(StandinClient& standin) {
  HANDLE logger = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, standin.ProcessId());
  ASSERT_NE(logger, nullptr);
  TerminateProcess(logger, 9);
  WaitForSingleObject(logger, 10000);
  CloseHandle(logger);
}

std::vector<std::string> Pushes(const std::vector<std::string>& journal) {
  std::vector<std::string> pushes;
  for (const std::string& line : journal) {
    if (auto khz = drive::PushedKhz(line)) pushes.push_back(*khz);
  }
  return pushes;
}

class FreshPressTest : public StationTest {
 protected:
  // Vantic against the stand-in, showing the logger's values; returns the journal's size.
  std::size_t StartVanticShowing() {
    program = StartVantic();
    EXPECT_TRUE(program->WaitForText(kBusyVantic.receive_box, "14074"));
    program->SetText(vantic::kPushedBox, kMarker);
    return JournalSize();
  }
  // Waits until the stand-in has turned a call away since `before`.
  void WaitForARefusal(long before) {
    EXPECT_TRUE(WaitUntil([&] { return standin->Refusals() > before; }))
        << "the program made no call to the busy logger";
  }

  std::unique_ptr<Program> program;
};

// The logger killed and started again in the middle of a press: after it answered GetEntry and
// then turned the rest away, or while it refused the press from its first call. The new logger
// gets the whole press with the waiting reading, and the band it shows, without a click; the next
// reading is pushed as usual.
struct RestartCase {
  const char* name;
  bool after_get_entry;
};

class RestartDuringAPress : public FreshPressTest,
                            public testing::WithParamInterface<RestartCase> {};

TEST_P(RestartDuringAPress, TheNewLoggerGetsTheWaitingReading) {
  const RestartCase& c = GetParam();
  StartStandin();
  StartVanticShowing();
  const long before = standin->Refusals();
  if (c.after_get_entry) {
    standin->BusyAfter(L"GetEntry", kEndless);
  } else {
    standin->Busy(BusyWay::CallRejected, kEndless);
  }
  dir.WriteFrequency("2810000\r\n");
  WaitForARefusal(before);
  Kill(*standin);
  standin.reset();
  StartStandin(L"--band 1 --rx 14074");  // returns once the new logger is registered
  const auto registered = steady_clock::now();
  const std::string pushed = WaitForCall(drive::kPushPrefix);
  const double took = SecondsSince(registered);
  ASSERT_TRUE(program->WaitForText(vantic::kPushedBox, "144100"));
  // The pushed value shows as soon as the logger has it; the press ends with the read-back.
  EXPECT_TRUE(program->WaitForText(vantic::kBandBox, "1"));
  EXPECT_TRUE(
      WaitUntil([&] { return JournalSince(0).size() >= kBusyVantic.set_rig_calls.size(); }));
  const std::vector<std::string> journal = JournalSince(0);
  std::cout << "logger restarted " << c.name << ": Vantic " << kArch << " pushed to the new logger "
            << std::fixed << std::setprecision(2) << took
            << " s after its registration; its journal:\n"
            << Dump(journal) << std::endl;
  EXPECT_EQ(pushed, drive::PushLine("144100")) << "band 1's oscillator and the waiting reading";
  EXPECT_EQ(CallNames(journal), kBusyVantic.set_rig_calls) << Dump(journal);
  EXPECT_EQ(program->Text(vantic::kBandBox), "1");
  // And the next reading as usual.
  dir.WriteFrequency("2810055\r\n");
  EXPECT_NE(WaitForCall(drive::kPushPrefix, 0, 2), "");
  EXPECT_EQ(Pushes(JournalSince(0)), (std::vector<std::string>{"144100", "144100.55"}));
  EXPECT_TRUE(program->Running());
}

INSTANTIATE_TEST_SUITE_P(EachMoment, RestartDuringAPress,
                         testing::Values(RestartCase{"AfterGetEntry", true},
                                         RestartCase{"DuringARefusal", false}),
                         [](const testing::TestParamInfo<RestartCase>& info) {
                           return std::string(info.param.name);
                         });

// The logger takes the band read and then refuses the push; the operator changes the band
// meanwhile. The push after the refusal carries the new band's oscillator, the Band box shows
// the new band, and nothing was pushed with the old one.
TEST_F(FreshPressTest, ABandChangedDuringARefusedPushIsTheBandPushed) {
  StartStandin();
  const std::size_t mark = StartVanticShowing();
  const long before = standin->Refusals();
  standin->BusyAfter(L"getband", kEndless);
  dir.WriteFrequency("2810055\r\n");
  WaitForARefusal(before);
  standin->Set(L"band", short{1});
  standin->Busy(BusyWay::CallRejected, 0ms);
  ASSERT_TRUE(program->WaitForText(vantic::kPushedBox, "144100.55"));
  EXPECT_TRUE(program->WaitForText(vantic::kBandBox, "1"));  // the read-back after the push
  const std::vector<std::string> journal = JournalSince(mark);
  EXPECT_EQ(Pushes(journal), std::vector<std::string>{"144100.55"}) << Dump(journal);
}

// A logger that opens a dialog right after it takes the push: the read-back is refused, the press
// is made again whole and pushes the same reading again; a newer reading comes after it, and no
// older one is ever pushed after a newer.
TEST_F(FreshPressTest, ARefusedReadBackPushesTheSameReadingAgainNeverAnOlderOne) {
  StartStandin();
  const std::size_t mark = StartVanticShowing();
  standin->BusyAfter(L"SetLogFrequencyEx", 1s);
  dir.WriteFrequency("2810000\r\n");
  ASSERT_NE(WaitForCall(drive::kPushPrefix, mark, 2), "");
  // The press made again is whole once its read-back is in: the third getband since the mark.
  ASSERT_NE(WaitForCall("getband", mark, 3), "");
  dir.WriteFrequency("2810055\r\n");
  ASSERT_NE(WaitForCall(drive::kPushPrefix, mark, 3), "");
  std::vector<std::string> expected = {"GetEntry", "getlogfrequency", "getband",
                                       "SetLogFrequencyEx"};
  for (int press = 0; press < 2; ++press) {
    expected.insert(expected.end(), kBusyVantic.set_rig_calls.begin(),
                    kBusyVantic.set_rig_calls.end());
  }
  EXPECT_TRUE(WaitUntil([&] { return JournalSince(mark).size() >= expected.size(); }));
  const std::vector<std::string> journal = JournalSince(mark);
  std::cout << "refused read-back, Vantic " << kArch << "; the journal:\n"
            << Dump(journal) << std::endl;
  EXPECT_EQ(CallNames(journal), expected) << Dump(journal);
  EXPECT_EQ(Pushes(journal), (std::vector<std::string>{"2304100", "2304100", "2304100.55"}));
}

// A click asked about after its patience, the logger restarted while the question was up: Retry
// starts the click again from a fresh binding, and the new logger's values are shown.
TEST_F(FreshPressTest, AClicksRetryMeetsALoggerRestartedWhileTheQuestionWasUp) {
  for (const BusySide* side : {&kBusyVantic, &kBusyOstrel}) {
    SCOPED_TRACE(side->name);
    StartStandin();
    program = Start(side->exe(), side->caption);
    ASSERT_TRUE(program->WaitForText(side->receive_box, "14074"));
    standin->Busy(BusyWay::CallRejected, kEndless);
    program->Click(side->get_data);
    ASSERT_TRUE(program->WaitForMessageBox().has_value());
    Kill(*standin);
    standin.reset();
    StartStandin(L"--band 3 --rx 432100");
    program->AnswerMessageBox(IDRETRY);
    EXPECT_TRUE(program->WaitForText(side->receive_box, "432100"));
    const int band_box = side == &kBusyVantic ? static_cast<int>(vantic::kBandBox)
                                              : static_cast<int>(ostrel::kBandBox);
    EXPECT_EQ(program->Text(band_box), "3");
    EXPECT_EQ(CallNames(JournalSince(0)), side->refresh_calls) << Dump(JournalSince(0));
    EXPECT_TRUE(program->Running());
    program.reset();
    StopStandin();
  }
}

// A logger whose dialog opens just as the program asks the object it found for its automation
// interface: Wine answers that query with E_NOINTERFACE. That is waited out like any refusal, and
// the program starts as usual once the logger answers.
TEST_F(FreshPressTest, ALoggerBusyAtTheInterfaceQueryIsWaitedOut) {
  for (const BusySide* side : {&kBusyVantic, &kBusyOstrel}) {
    SCOPED_TRACE(side->name);
    StartStandin();
    const long before = standin->Refusals();
    standin->Busy(BusyWay::QueryInterface, 3s);
    program = Start(side->exe(), side->caption);
    EXPECT_TRUE(program->WaitForText(side->receive_box, "14074"));
    EXPECT_GT(standin->Refusals(), before) << "the query was never refused; nothing tested";
    EXPECT_EQ(CallNames(JournalSince(0)), side->refresh_calls);
    EXPECT_FALSE(program->WaitForMessageBox(0ms).has_value());
    EXPECT_TRUE(program->Running());
    program.reset();
    StopStandin();
  }
}

// Clicks held during a wait run afterwards in the order they were made, each with what the window
// held at its click: Ostrel's Set Rig sends the azimuth the box held then, not what it holds when
// the logger finally answers.
TEST_F(FreshPressTest, ClicksHeldDuringAWaitRunInTheirOrderWithWhatTheyRead) {
  StartStandin();
  program = StartOstrel();
  ASSERT_TRUE(program->WaitForText(ostrel::kReceiveBox, "14074"));
  const std::size_t mark = JournalSize();
  const long before = standin->Refusals();
  standin->Busy(BusyWay::CallRejected, 3s);
  program->Click(ostrel::kGetDataButton);
  WaitForARefusal(before);
  program->SetText(ostrel::kAzimuthEntry, "123");
  ASSERT_TRUE(program->ClickAndWaitForItsTurn(ostrel::kSetRigButton));
  ASSERT_TRUE(program->ClickAndWaitForItsTurn(ostrel::kGetDataButton));
  program->SetText(ostrel::kAzimuthEntry, "200");
  ASSERT_TRUE(program->ClickAndWaitForItsTurn(ostrel::kSetRigButton));
  program->SetText(ostrel::kAzimuthEntry, "300");  // typed after the last click: never sent
  std::vector<std::string> expected = kBusyOstrel.refresh_calls;
  for (const auto* calls :
       {&kBusyOstrel.set_rig_calls, &kBusyOstrel.refresh_calls, &kBusyOstrel.set_rig_calls}) {
    expected.insert(expected.end(), calls->begin(), calls->end());
  }
  ASSERT_TRUE(WaitUntil([&] { return JournalSince(mark).size() >= expected.size(); }));
  const std::vector<std::string> journal = JournalSince(mark);
  EXPECT_EQ(CallNames(journal), expected) << Dump(journal);
  std::vector<std::string> azimuths;
  for (const std::string& line : journal) {
    if (line.rfind("SetAntennaAzimuth(", 0) == 0) azimuths.push_back(line);
  }
  ASSERT_EQ(azimuths.size(), 2u);
  EXPECT_NE(azimuths[0].find("123"), std::string::npos) << azimuths[0];
  EXPECT_NE(azimuths[1].find("200"), std::string::npos) << azimuths[1];
  EXPECT_TRUE(program->Running());
}

// A logger that answers late rather than refusing: QUIT or the close box ends the program while
// the slow call is out, with exit code 0, long before the logger answers.
struct SlowCase {
  const char* name;
  const BusySide* side;
  bool push;  // Vantic's own push of a reading, else Get Data
  bool close_box;
};

class QuitDuringASlowCall : public FreshPressTest, public testing::WithParamInterface<SlowCase> {
 protected:
  std::string JournalFileText() const {
    std::ifstream file(Narrow(journal_file_), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::wstring journal_file_;
};

TEST_P(QuitDuringASlowCall, EndsTheProgramAtOnce) {
  const SlowCase& c = GetParam();
  journal_file_ = dir.File(L"journal.txt");
  StartStandin(L"--band 6 --rx 14074 --journal \"" + journal_file_ + L"\"");
  program = Start(c.side->exe(), c.side->caption);
  ASSERT_TRUE(program->WaitForText(c.side->receive_box, "14074"));
  const std::size_t lines_before = JournalFileText().size();
  standin->Delay(L"getband", 20000);
  if (c.push) {
    dir.WriteFrequency("2810000\r\n");
  } else {
    program->Click(c.side->get_data);
  }
  // The call before the slow one is answered: the slow one follows at once.
  const std::string before_slow =
      c.side == &kBusyOstrel && !c.push ? "getantennaazimuth(" : "getlogfrequency(";
  ASSERT_TRUE(WaitUntil(
      [&] { return JournalFileText().find(before_slow, lines_before) != std::string::npos; }));
  const auto start = steady_clock::now();
  if (c.close_box) {
    program->CloseWindow();
  } else {
    program->Click(c.side->quit);
  }
  const auto code = program->WaitForExit();
  const double took = SecondsSince(start);
  const bool answered = JournalFileText().find("getband(", lines_before) != std::string::npos;
  std::cout << "slow call: " << c.side->name << " " << kArch << ", "
            << (c.push ? "push" : "Get Data") << ", " << (c.close_box ? "close box" : "QUIT")
            << ": exit " << (code ? std::to_string(*code) : "none") << " after " << std::fixed
            << std::setprecision(2) << took << " s" << std::endl;
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0u);
  EXPECT_FALSE(answered) << "the program ended only once the slow call was answered";
  Kill(*standin);  // still in its slow answer
  standin.reset();
}

INSTANTIATE_TEST_SUITE_P(
    EachWait, QuitDuringASlowCall,
    testing::Values(SlowCase{"VanticGetDataQuit", &kBusyVantic, false, false},
                    SlowCase{"VanticPushCloseBox", &kBusyVantic, true, true},
                    SlowCase{"OstrelGetDataQuit", &kBusyOstrel, false, false},
                    SlowCase{"OstrelGetDataCloseBox", &kBusyOstrel, false, true}),
    [](const testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
