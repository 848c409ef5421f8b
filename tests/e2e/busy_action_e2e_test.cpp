// SPDX-License-Identifier: MIT
// A busy logger as the operator lives it: QUIT and the close box end the program at once during
// every wait, each action waits one patience in all and then asks Retry or Cancel, the loop's own
// push retries silently and loses no reading, a click during the push's retry asks after its own
// patience, the keys work during a wait, and a logger that dies during a wait is named as gone.
//
// The programs have no knob for their patience: the questions come after the real 10 s, whatever
// the environment holds.
#include <gtest/gtest.h>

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

using Side = BusySide;
const Side& kVantic = kBusyVantic;
const Side& kOstrel = kBusyOstrel;

// The kinds of wait: the program's start-up, a click on Get Data or Set Rig, Vantic's own push of
// a new reading.
enum class Place { StartUp, GetData, SetRig, Push, Idle };
const char* PlaceName(Place place) {
  switch (place) {
    case Place::StartUp: return "start-up";
    case Place::GetData: return "Get Data";
    case Place::SetRig: return "Set Rig";
    case Place::Push: return "push retry";
    case Place::Idle: return "no wait (for comparison)";
  }
  return "?";
}

double SecondsSince(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// A variable left in the environment of the programs started while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
};

// How the question names the action.
std::string ActionWords(const std::string& program, Place place) {
  switch (place) {
    case Place::StartUp: return program + "'s start-up";
    case Place::GetData: return program + "'s Get Data";
    case Place::SetRig: return program + "'s Set Rig";
    default: return program;
  }
}

class BusyActionTest : public StationTest {
 protected:
  // Starts the program and brings it into a wait for a busy logger at `place`: the spell has
  // begun and the program has had a call refused. Returns the journal's size before the action.
  std::size_t EnterWait(const Side& side, Place place, BusyWay way,
                        std::chrono::milliseconds spell = kEndless) {
    std::size_t mark = JournalSize();
    if (place == Place::StartUp) {
      standin->Busy(way, spell);
      program = Start(side.exe(), side.caption);
    } else {
      program = Start(side.exe(), side.caption);
      EXPECT_TRUE(program->WaitForText(side.receive_box, "14074"));
      if (side.name == kOstrel.name) program->SetText(ostrel::kAzimuthEntry, "135");
      program->SetText(place == Place::SetRig ? side.set_rig_box : side.receive_box, kMarker);
      mark = JournalSize();
      if (place == Place::Idle) return mark;
      standin->Busy(way, spell);
      if (place == Place::Push) {
        dir.WriteFrequency("2810000\r\n");
      } else {
        program->Click(place == Place::GetData ? side.get_data : side.set_rig);
      }
    }
    const long refused = refused_before_;
    EXPECT_TRUE(WaitUntil([&] { return standin->Refusals() > refused; }))
        << "the program made no call to the busy logger";
    refused_before_ = standin->Refusals();
    return mark;
  }

  void EndSpell(BusyWay way) { standin->Busy(way, 0ms); }

  std::unique_ptr<Program> program;
  long refused_before_ = 0;
};

// QUIT and the close box, in each kind of wait: the program ends at once with exit code 0, long
// before the patience would have run out and asked.
struct QuitCase {
  const char* name;
  const Side* side;
  Place place;
  bool close_box;
};

class BusyActionQuit : public BusyActionTest, public testing::WithParamInterface<QuitCase> {};

TEST_P(BusyActionQuit, EndsAtOnce) {
  const QuitCase& c = GetParam();
  StartStandin();
  EnterWait(*c.side, c.place, BusyWay::CallRejected);
  const auto start = steady_clock::now();
  if (c.close_box) {
    program->CloseWindow();
  } else {
    program->Click(c.side->quit);
  }
  // The QUIT's own steps end with the window closed; Wine then takes its time to end the process.
  HWND window = program->window();
  WaitUntil([&] { return !IsWindow(window) || !program->Running(); });
  const double closed = SecondsSince(start);
  const auto code = program->WaitForExit();
  const double took = SecondsSince(start);
  std::cout << "busy wait: " << c.side->name << " " << kArch << ", " << PlaceName(c.place) << ", "
            << (c.close_box ? "close box" : "QUIT") << ": window closed after " << std::fixed
            << std::setprecision(2) << closed << " s, exit "
            << (code ? std::to_string(*code) : "none") << " after " << took << " s" << std::endl;
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0u);
  EndSpell(BusyWay::CallRejected);
}

INSTANTIATE_TEST_SUITE_P(
    EachWait, BusyActionQuit,
    testing::Values(QuitCase{"VanticIdleQuit", &kVantic, Place::Idle, false},
                    QuitCase{"VanticStartUpQuit", &kVantic, Place::StartUp, false},
                    QuitCase{"VanticStartUpCloseBox", &kVantic, Place::StartUp, true},
                    QuitCase{"VanticGetDataQuit", &kVantic, Place::GetData, false},
                    QuitCase{"VanticGetDataCloseBox", &kVantic, Place::GetData, true},
                    QuitCase{"VanticSetRigQuit", &kVantic, Place::SetRig, false},
                    QuitCase{"VanticSetRigCloseBox", &kVantic, Place::SetRig, true},
                    QuitCase{"VanticPushQuit", &kVantic, Place::Push, false},
                    QuitCase{"VanticPushCloseBox", &kVantic, Place::Push, true},
                    QuitCase{"OstrelStartUpQuit", &kOstrel, Place::StartUp, false},
                    QuitCase{"OstrelStartUpCloseBox", &kOstrel, Place::StartUp, true},
                    QuitCase{"OstrelGetDataQuit", &kOstrel, Place::GetData, false},
                    QuitCase{"OstrelGetDataCloseBox", &kOstrel, Place::GetData, true},
                    QuitCase{"OstrelSetRigQuit", &kOstrel, Place::SetRig, false},
                    QuitCase{"OstrelSetRigCloseBox", &kOstrel, Place::SetRig, true}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// After the patience (the real 10 s, though a patience of 500 ms is left in the environment) the
// operator is asked, in words that name the action and how long the logger refused it. Retry
// starts the action again from a fresh binding: each call made once. Cancel at start-up ends the
// program with exit code 1; Cancel in a click leaves the click undone and the program running,
// its loop and buttons working.
struct AnswerCase {
  const char* name;
  const Side* side;
  Place place;
  bool retry;
};

class BusyActionAnswer : public BusyActionTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BusyActionAnswer, RetryGoesOnCancelGivesUp) {
  const AnswerCase& c = GetParam();
  const ScopedVariable knob(L"STATION_BUSY_PATIENCE_MS", L"500");
  StartStandin();
  const auto start = steady_clock::now();
  const std::size_t mark = EnterWait(*c.side, c.place, BusyWay::CallRejected);
  const auto message = program->WaitForMessageBox();
  const double asked_after = SecondsSince(start);
  ASSERT_TRUE(message.has_value()) << "no question after the patience";
  std::cout << "busy question: " << c.side->name << " " << kArch << ", " << PlaceName(c.place)
            << ", after " << std::fixed << std::setprecision(2) << asked_after << " s: " << *message
            << std::endl;
  EXPECT_GE(asked_after, 9.9) << "asked before the patience of 10 s had passed";
  EXPECT_NE(
      message->find("it has refused " + ActionWords(c.side->name, c.place) + " for 10 s in all."),
      std::string::npos)
      << *message;
  EXPECT_EQ(message->find("Error 0x"), std::string::npos) << "the code without words: " << *message;
  const std::string advice =
      "Finish or close what is open in the logger (a dialog, say), then click Retry. ";
  EXPECT_EQ(message->substr(0, advice.size()), advice);
  const std::string cancel = c.place == Place::StartUp
                                 ? "Cancel ends " + std::string(c.side->name) + "."
                                 : "Cancel leaves what you clicked undone, and " +
                                       std::string(c.side->name) + " keeps running.";
  EXPECT_NE(message->find(cancel), std::string::npos);
  EXPECT_NE(message->find("The logger is busy"), std::string::npos);

  const std::vector<std::string>& calls =
      c.place == Place::SetRig ? c.side->set_rig_calls : c.side->refresh_calls;
  const int box = c.place == Place::SetRig ? c.side->set_rig_box : c.side->receive_box;
  if (c.retry) {
    EndSpell(BusyWay::CallRejected);
    program->AnswerMessageBox(IDRETRY);
    EXPECT_TRUE(WaitUntil([&] { return JournalSince(mark).size() >= calls.size(); }));
    EXPECT_TRUE(WaitUntil([&] {
      const std::string shown = program->Text(box);
      return !shown.empty() && shown != kMarker;
    })) << "the action did not go on";
    EXPECT_EQ(CallNames(JournalSince(mark)), calls) << Dump(JournalSince(mark));
    EXPECT_TRUE(program->Running());
    EXPECT_FALSE(program->WaitForMessageBox(0ms).has_value());
    return;
  }
  program->AnswerMessageBox(IDCANCEL);
  if (c.place == Place::StartUp) {
    EXPECT_EQ(program->WaitForExit(), 1u);
    EXPECT_EQ(JournalSince(mark), std::vector<std::string>{}) << "a refused call ran";
    EndSpell(BusyWay::CallRejected);
    return;
  }
  // The click is undone: nothing ran, and once the logger answers the program works as ever.
  EXPECT_TRUE(WaitUntil([&] { return !program->WaitForMessageBox(0ms).has_value(); }));
  EXPECT_TRUE(program->Running()) << "Cancel ended the program";
  EXPECT_EQ(JournalSince(mark), std::vector<std::string>{}) << "a refused call ran";
  EndSpell(BusyWay::CallRejected);
  program->SetText(c.side->receive_box, kMarker);
  program->Click(c.side->get_data);
  EXPECT_TRUE(program->WaitForText(c.side->receive_box, "14074"));
  EXPECT_TRUE(program->Running());
}

INSTANTIATE_TEST_SUITE_P(
    EachPlace, BusyActionAnswer,
    testing::Values(AnswerCase{"VanticStartUpRetry", &kVantic, Place::StartUp, true},
                    AnswerCase{"VanticStartUpCancel", &kVantic, Place::StartUp, false},
                    AnswerCase{"VanticGetDataRetry", &kVantic, Place::GetData, true},
                    AnswerCase{"VanticGetDataCancel", &kVantic, Place::GetData, false},
                    AnswerCase{"VanticSetRigRetry", &kVantic, Place::SetRig, true},
                    AnswerCase{"VanticSetRigCancel", &kVantic, Place::SetRig, false},
                    AnswerCase{"OstrelStartUpRetry", &kOstrel, Place::StartUp, true},
                    AnswerCase{"OstrelStartUpCancel", &kOstrel, Place::StartUp, false},
                    AnswerCase{"OstrelGetDataRetry", &kOstrel, Place::GetData, true},
                    AnswerCase{"OstrelGetDataCancel", &kOstrel, Place::GetData, false},
                    AnswerCase{"OstrelSetRigRetry", &kOstrel, Place::SetRig, true},
                    AnswerCase{"OstrelSetRigCancel", &kOstrel, Place::SetRig, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A click during the start-up's wait is held, and runs once the start-up is through: Get Data's
// calls after the start-up's, none inside them.
TEST_F(BusyActionTest, AClickDuringTheStartUpsWaitRunsAfterIt) {
  for (const Side* side : {&kVantic, &kOstrel}) {
    SCOPED_TRACE(side->name);
    StartStandin();
    refused_before_ = 0;
    const auto start = steady_clock::now();
    const std::size_t mark = EnterWait(*side, Place::StartUp, BusyWay::CallRejected, 2s);
    program->Click(side->get_data);
    std::vector<std::string> expected = side->refresh_calls;
    expected.insert(expected.end(), side->refresh_calls.begin(), side->refresh_calls.end());
    EXPECT_TRUE(WaitUntil([&] { return JournalSince(mark).size() >= expected.size(); }));
    std::cout << "a click during the start-up's wait: " << side->name << " " << kArch
              << ", Get Data done " << std::fixed << std::setprecision(2) << SecondsSince(start)
              << " s after the spell of 2 s began" << std::endl;
    EXPECT_EQ(CallNames(JournalSince(mark)), expected) << Dump(JournalSince(mark));
    EXPECT_TRUE(program->Running());
    EXPECT_FALSE(program->WaitForMessageBox(0ms).has_value());
    program.reset();
    StopStandin();
  }
}

// Vantic's own push never asks, and a click during its retry runs in the retry's yield with a
// patience of its own from the click, so that its question comes about 10 s after it. Set Rig is
// given up, or goes through after the spell; either way the loop's reading is pushed once the
// logger answers, and Vantic keeps running.
TEST_F(BusyActionTest, SetRigDuringThePushRetryLosesNoReading) {
  for (bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "Retry" : "Cancel");
    StartStandin();
    refused_before_ = 0;
    const std::size_t mark = EnterWait(kVantic, Place::Push, BusyWay::CallRejected);
    const auto start = steady_clock::now();
    program->Click(kVantic.set_rig);
    const auto message = program->WaitForMessageBox();
    const double asked_after = SecondsSince(start);
    ASSERT_TRUE(message.has_value()) << "Set Rig was not asked about";
    std::cout << "Set Rig during the push retry: Vantic " << kArch << " asked " << std::fixed
              << std::setprecision(2) << asked_after << " s after the click" << std::endl;
    EXPECT_GE(asked_after, 9.9) << "asked before the click's own patience had passed";
    EXPECT_LT(asked_after, 15.0) << "the click waited for more than its own patience";
    EXPECT_NE(message->find("Cancel leaves what you clicked undone"), std::string::npos)
        << *message << ": the push asked, not the click";
    EndSpell(BusyWay::CallRejected);
    program->AnswerMessageBox(retry ? IDRETRY : IDCANCEL);
    const std::string pushed = WaitForCall("SetLogFrequencyEx", mark, retry ? 2 : 1);
    std::cout << "Set Rig during the push retry, " << (retry ? "Retry" : "Cancel") << ": Vantic "
              << kArch << " pushed " << (pushed.empty() ? "nothing" : "the reading") << " "
              << std::fixed << std::setprecision(2) << SecondsSince(start) << " s after the click"
              << std::endl;
    EXPECT_NE(pushed, "") << Dump(JournalSince(mark));
    EXPECT_TRUE(program->WaitForText(kVantic.set_rig_box, "2304100"));
    EXPECT_TRUE(program->Running());
    EXPECT_FALSE(program->WaitForMessageBox(0ms).has_value());
    // The click's push, when it went on, and the loop's, each once.
    EXPECT_EQ(CountCalls("SetLogFrequencyEx", mark), retry ? 2 : 1) << Dump(JournalSince(mark));
    program.reset();
    StopStandin();
  }
}

// The keys work during a wait: Tab moves the focus as when idle, and Space presses the button
// it reaches, whose click then waits for the handler that waits.
TEST_F(BusyActionTest, TabAndSpaceWorkDuringAWait) {
  StartStandin();
  EnterWait(kVantic, Place::GetData, BusyWay::CallRejected);
  HWND window = program->window();
  // Tab until the focus is on QUIT, each step where the dialog manager would put it.
  HWND quit = program->Control(kVantic.quit);
  for (int step = 0; step < 12 && program->Focus() != quit; ++step) {
    ASSERT_TRUE(WaitUntil([&] { return program->Focus() != nullptr; }, 5s))
        << "no control has the focus (step " << step << ")";
    HWND from = program->Focus();
    HWND next = GetNextDlgTabItem(window, from, FALSE);
    program->PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return program->Focus() == next; }, 5s))
        << "Tab did not move the focus during the wait (step " << step << ")";
  }
  ASSERT_EQ(program->Focus(), quit);
  // Space on QUIT ends the program, as a click would.
  program->PressKey(VK_SPACE);
  EXPECT_EQ(program->WaitForExit(), 0u);
  EndSpell(BusyWay::CallRejected);
}

// A logger that ends during a wait is no busy logger: the program names it as gone and says what
// to do.
TEST_F(BusyActionTest, ALoggerKilledDuringAWaitIsNamedAsGone) {
  for (const Side* side : {&kVantic, &kOstrel}) {
    SCOPED_TRACE(side->name);
    StartStandin();
    refused_before_ = 0;
    EnterWait(*side, Place::GetData, BusyWay::CallRejected);
    HANDLE logger = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, standin->ProcessId());
    ASSERT_NE(logger, nullptr);
    TerminateProcess(logger, 9);
    WaitForSingleObject(logger, 10000);
    CloseHandle(logger);
    const auto message = program->WaitForMessageBox();
    ASSERT_TRUE(message.has_value());
    std::cout << "logger killed during a wait: " << side->name << " " << kArch << ": " << *message
              << std::endl;
    const std::string lead = "Start the logger, then start " + std::string(side->name) +
                             " again. The logger is gone: it ended or stopped answering during ";
    EXPECT_EQ(message->substr(0, lead.size()), lead);
    EXPECT_EQ(message->find("busy"), std::string::npos);
    program->AnswerMessageBox();
    EXPECT_EQ(program->WaitForExit(), 1u);
    program.reset();
    StopStandin();
  }
}

}  // namespace
}  // namespace e2e
