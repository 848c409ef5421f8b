// SPDX-License-Identifier: MIT
// Vantic's window logic against a fake logger, a fake window and a scripted frequency file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_form.h"
#include "fake_host.h"
#include "fake_logger.h"
#include "vantic/vantic_form.h"
#include "vantic/vantic_layout.h"

namespace {

using station_test::EndingHost;
using station_test::FakeForm;
using station_test::FakeLogger;
using station_test::Reading;
using station_test::StopLoop;

struct Station {
  explicit Station(std::vector<Reading> readings = {}) : host(std::move(readings)) {
    logger.Entry("getlogfrequency").write = [this](std::vector<platform::Arg>& args) {
      *args[1].double_ref = logger_rx;
    };
  }

  // Start-up and the poll loop as the program starts them, until the script of readings runs
  // out.
  void Start() { platform::StartProgram(vantic, actions, host); }
  void Run() {
    try {
      Start();
    } catch (const StopLoop&) {
    }
  }

  std::vector<double> Pushes() const {
    std::vector<double> pushes;
    for (const auto& call : logger.calls) {
      if (call.name == "SetLogFrequencyEx") pushes.push_back(call.args[1].value);
    }
    return pushes;
  }

  double logger_rx = 14074;
  FakeLogger logger;
  FakeForm form;
  EndingHost host;
  platform::ActionRunner actions;
  vantic::VanticForm vantic{form, host, logger, actions};
};

struct PlanRow {
  std::int16_t band;
  double pushed;  // for an IF of 28 000 kHz, after the rows before it
};

TEST(VanticForm, BandPlanFloorAndKeptOscillatorOverSuccessivePushes) {
  Station s;
  s.vantic.freqflo = 2800000;
  const PlanRow rows[] = {
      {-1, 50000},  // first push below 0: the floor
      {0, 50000},     {1, 144000},    {2, 222000},   {3, 432000},    {4, 903000},
      {5, 1296000},   {6, 2304000},   {-5, 2304000},  // below 0 keeps the last oscillator
      {7, 3456000},   {8, 5760000},   {9, 10368000}, {10, 24192000}, {11, 50000},
      {32767, 50000}, {-32768, 50000}};
  for (const PlanRow& row : rows) {
    s.logger.Answer("getband", row.band);
    s.vantic.SetRig();
    EXPECT_EQ(s.vantic.freqflo3, row.pushed) << "band " << row.band;
    EXPECT_EQ(s.Pushes().back(), row.pushed) << "band " << row.band;
  }
}

struct IfRow {
  double reading;
  double pushed;  // on band 6
};

TEST(VanticForm, IfRuleTakes28100BelowIts27000Threshold) {
  const IfRow rows[] = {
      {0, 2304100},           {2699999, 2304100},  {2700000, 2303000},      {2810055, 2304100.55},
      {99999999, 3275999.99}, {-2810000, 2304100}, {1e300, 2276000 + 1e298}};
  for (const IfRow& row : rows) {
    Station s;
    s.vantic.freqflo = row.reading;
    s.vantic.SetRig();
    EXPECT_DOUBLE_EQ(s.vantic.freqflo3, row.pushed) << "reading " << row.reading;
  }
}

TEST(VanticForm, StartupThenEachChangeShowsTheReadingAndPushes) {
  Station s({std::string("2810000\r\n"), std::string("2810000\r\n"), std::string("2810055\n")});
  s.logger.Answer("getband", 1);
  s.Run();
  EXPECT_TRUE(s.form.shown);
  EXPECT_EQ(s.vantic.exchange.radio, 1);
  EXPECT_EQ(s.Pushes(), (std::vector<double>{144100, 144100.55}));
  EXPECT_EQ(s.form.Text(vantic::kReadingBox), " 2810055");
  EXPECT_EQ(s.form.Text(vantic::kPushedBox), "144100.55");
  EXPECT_EQ(s.form.Text(vantic::kBandBox), "1");
  EXPECT_EQ(s.form.Text(vantic::kReceiveBox), "14074");
}

TEST(VanticForm, PushedFrequencyShowsWithTheUsersDecimalSeparator) {
  Station s({std::string("2810055")});
  s.form.decimal_separator = ",";
  s.logger.Answer("getband", 1);
  s.logger_rx = 144100.5;
  s.Run();
  EXPECT_EQ(s.form.Text(vantic::kPushedBox), "144100,55");
  EXPECT_EQ(s.form.Text(vantic::kReceiveBox), "144100,5");
  EXPECT_EQ(s.form.Text(vantic::kReadingBox), " 2810055");  // the reading always with its point
}

// A press that fails anywhere is pressed again whole by the loop: bound anew, the band read again,
// pushed, read back; the same reading, never an older one.
TEST(VanticForm, APushRefusedFromAReadingIsPressedAgainWholeUntilTheLoggerAnswers) {
  Station s({std::string("2810000")});
  int refusals = 2;
  s.logger.on_call = [&](const station_test::RecordedCall& call) {
    if (call.name == "SetLogFrequencyEx") s.logger.Entry(call.name).fails = refusals-- > 0;
  };
  s.Run();
  EXPECT_EQ(s.Pushes(), (std::vector<double>{2304100, 2304100, 2304100}));
  EXPECT_EQ(s.form.Text(vantic::kPushedBox), "2304100");
  EXPECT_EQ(s.form.Text(vantic::kReadingBox), " 2810000");
  // One binding at start-up, and one for each press.
  EXPECT_EQ(s.logger.documents.size(), 4u);
}

// A read-back refused after the logger took the push: the press is made again whole, so the same
// reading is pushed again (harmless), each time from a binding of its own.
TEST(VanticForm, ARefusedReadBackPressesAgainWithTheSameReading) {
  for (const char* read_back : {"getlogfrequency", "getband"}) {
    SCOPED_TRACE(read_back);
    Station s({std::string("2810000")});
    bool pushed = false;
    int refusals = 1;
    s.logger.on_call = [&](const station_test::RecordedCall& call) {
      if (call.name == "SetLogFrequencyEx") pushed = true;
      if (pushed && call.name == read_back) s.logger.Entry(read_back).fails = refusals-- > 0;
    };
    s.Run();
    EXPECT_EQ(s.Pushes(), (std::vector<double>{2304100, 2304100}));
    EXPECT_EQ(s.logger.documents.size(), 3u);
    EXPECT_EQ(s.form.Text(vantic::kPushedBox), "2304100");
  }
}

// The band changed while the push was refused: the press made again reads it, and pushes the new
// band's oscillator; the Band box shows the new band.
TEST(VanticForm, ABandChangedWhileThePushWasRefusedIsTheOnePushed) {
  Station s({std::string("2810055")});
  s.logger.Answer("getband", 6);
  bool refused = false;
  s.logger.on_call = [&](const station_test::RecordedCall& call) {
    if (call.name != "SetLogFrequencyEx" || refused) {
      s.logger.Entry("SetLogFrequencyEx").fails = false;
      return;
    }
    refused = true;
    s.logger.Entry(call.name).fails = true;
    s.logger.Answer("getband", 1);  // the operator changes the band during the refusal
  };
  s.Run();
  ASSERT_FALSE(s.Pushes().empty());
  EXPECT_EQ(s.Pushes().back(), 144100.55) << "band 1's oscillator plus the IF";
  EXPECT_EQ(s.form.Text(vantic::kBandBox), "1");
  EXPECT_EQ(s.form.Text(vantic::kPushedBox), "144100.55");
}

// Only the change handler's press is retried; a Set Rig that the operator clicks has no retry of
// its own, so its failure goes out of the click at once, to be reported and end the program.
TEST(VanticForm, ClickedSetRigThatFailsPassesTheFailureOutWithoutAWaitOrARetry) {
  struct FailingStep {
    const char* what;
    std::function<void(FakeLogger&)> break_it;
    std::size_t pushes_tried;
  };
  const FailingStep steps[] = {
      {"no logger running", [](FakeLogger& l) { l.running = false; }, 0},
      {"GetEntry refused", [](FakeLogger& l) { l.Document("GetEntry").fails = true; }, 0},
      {"getlogfrequency refused", [](FakeLogger& l) { l.Entry("getlogfrequency").fails = true; },
       0},
      {"getband refused", [](FakeLogger& l) { l.Entry("getband").fails = true; }, 0},
      {"band beyond 16 bits", [](FakeLogger& l) { l.Answer("getband", 40000); }, 0},
      {"the push refused", [](FakeLogger& l) { l.Entry("SetLogFrequencyEx").fails = true; }, 1},
  };
  for (const FailingStep& step : steps) {
    SCOPED_TRACE(step.what);
    Station s({std::string("2810000")});
    s.Run();
    const std::vector<std::string> loop_before = s.host.journal();
    const std::size_t pushes_before = s.Pushes().size();
    step.break_it(s.logger);
    EXPECT_THROW(s.vantic.OnClick(vantic::kSetRigButton), platform::Failure);
    EXPECT_EQ(s.host.journal(), loop_before) << "the click waited or tried again";
    EXPECT_EQ(s.Pushes().size(), pushes_before + step.pushes_tried);
    EXPECT_EQ(s.form.Text(vantic::kPushedBox), "2304100") << "the shown push changed";
  }
}

TEST(VanticForm, LoggerAbsentAtStartFailsAfterTheWindowIsShownAndNoCycleRuns) {
  Station s({std::string("2810000")});
  s.logger.running = false;
  EXPECT_THROW(s.Start(), platform::Failure);
  EXPECT_TRUE(s.form.shown);
  EXPECT_TRUE(s.host.journal().empty());
  EXPECT_EQ(s.form.Text(vantic::kBandBox), "");
}

TEST(VanticForm, GetDataShowsBandAndFrequencyAndLeavesThePushAlone) {
  Station s({std::string("2810000")});
  s.Run();
  s.logger.Answer("getband", 9);
  s.logger_rx = 7074.5;
  double oscillator = s.vantic.bandf;
  s.vantic.OnClick(vantic::kGetDataButton);
  EXPECT_EQ(s.form.Text(vantic::kBandBox), "9");
  EXPECT_EQ(s.form.Text(vantic::kReceiveBox), "7074.5");
  EXPECT_EQ(s.form.Text(vantic::kPushedBox), "2304100");
  EXPECT_EQ(s.vantic.bandf, oscillator);
  EXPECT_EQ(s.Pushes().size(), 1u);
}

TEST(VanticForm, QuitClosesTheFileAndTheWindowThenEndsTheProcess) {
  Station s;
  EXPECT_THROW(s.vantic.OnClick(vantic::kQuitButton), StopLoop);
  EXPECT_EQ(s.host.journal(), (std::vector<std::string>{"CloseAll", "EndProcess(0)"}));
  EXPECT_TRUE(s.form.closed);
  Station closing;
  EXPECT_THROW(closing.vantic.OnCloseRequest(), StopLoop);
  EXPECT_TRUE(closing.form.closed);
}

// The start-up's calls are an action: the operator's Retry makes them again from the binding
// (the selector as the logger left it), Cancel ends the program before its loop, as a program
// that did not start.
TEST(VanticForm, RetryAtStartUpBindsAgainAndCancelEndsTheProgram) {
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "Retry" : "Cancel");
    Station s;
    int refusals = 1;
    s.logger.Document("GetEntry").write = [](std::vector<platform::Arg>& args) {
      *args[0].int16_ref = 2;  // a logger that changes the selector
    };
    s.logger.Entry("getband").write = [&](std::vector<platform::Arg>&) {
      if (refusals-- <= 0) return;
      if (retry) throw platform::ActionRestart();
      throw platform::ActionCancelled();
    };
    s.Run();
    std::vector<std::string> names;
    for (const auto& call : s.logger.calls) names.push_back(call.name);
    const std::vector<std::string> once = {"writelog.document", "GetEntry", "getlogfrequency",
                                           "getband"};
    std::vector<std::string> expected = once;
    if (retry) expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(s.logger.calls.at(1).args.at(0).value, 1) << "the first binding's selector";
    if (retry) {
      EXPECT_EQ(s.logger.calls.at(5).args.at(0).value, 2) << "the selector as the logger left it";
      EXPECT_EQ(s.form.Text(vantic::kBandBox), "6");
      EXPECT_FALSE(s.host.journal().empty()) << "the loop runs after the start-up";
    } else {
      EXPECT_EQ(s.host.journal(), (std::vector<std::string>{"EndProcess(1)"}));
      EXPECT_EQ(s.form.Text(vantic::kBandBox), "");
    }
  }
}

// A Set Rig whose push the logger took and whose read-back it then refused: the pushed value is
// already shown, and the action knows what the logger took for the question; after Cancel the
// loop's push is the action again.
TEST(VanticForm, APushTakenBeforeARefusedReadBackIsShownAndToldToTheQuestion) {
  Station s;
  s.Run();
  s.logger.Answer("getband", 1);
  s.vantic.freqflo = 2810000;
  std::string taken_at_refusal;
  std::string shown_at_refusal;
  int reads = 0;
  s.logger.Entry("getlogfrequency").write = [&](std::vector<platform::Arg>&) {
    if (++reads < 2) return;  // the read before the push goes through, the read-back is refused
    taken_at_refusal = s.actions.Current().taken;
    shown_at_refusal = s.form.Text(vantic::kPushedBox);
    throw platform::ActionCancelled();
  };
  EXPECT_FALSE(s.actions.Run(platform::ActionKind::Click, "Set Rig", [&] { s.vantic.SetRig(); }));
  EXPECT_EQ(taken_at_refusal, "144100 kHz");
  EXPECT_EQ(shown_at_refusal, "144100");
  EXPECT_EQ(s.form.Text(vantic::kPushedBox), "144100");
  EXPECT_EQ(s.actions.Current().kind, platform::ActionKind::Push);
  EXPECT_EQ(s.actions.Current().taken, "") << "the click's note went with it";
}

}  // namespace
