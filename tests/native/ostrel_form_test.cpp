// SPDX-License-Identifier: MIT
// Ostrel's window logic against a fake logger, a fake window and a scripted frequency file.
#include <gtest/gtest.h>

#include <functional>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "fake_form.h"
#include "fake_host.h"
#include "fake_logger.h"
#include "platform/failure.h"
#include "ostrel/ostrel_form.h"
#include "ostrel/ostrel_layout.h"

namespace {

using station_test::EndingHost;
using station_test::FakeForm;
using station_test::FakeHost;
using station_test::FakeLogger;
using station_test::Reading;
using station_test::RecordedCall;
using station_test::StopLoop;
using station_test::Visible;
using Journal = std::vector<std::string>;

std::string ControlName(int id) {
  for (const platform::ControlSpec& control : ostrel::OstrelLayout().controls) {
    if (control.id == id) return control.name;
  }
  return "control " + std::to_string(id);
}

// A window that notes what the program does to it in the host's journal, so that window, logger
// and file steps can be checked in one order. It can refuse the next writes of one box.
class JournaledForm : public FakeForm {
 public:
  explicit JournaledForm(FakeHost& host) : host_(host) {}

  void FailNextWrites(int control_id, int times) { refusals_[control_id] += times; }

  void Show() override {
    host_.Note("Show");
    FakeForm::Show();
  }
  void SetText(int control_id, const std::string& text) override {
    std::string entry = "SetText(" + ControlName(control_id) + ", " + text + ")";
    if (refusals_[control_id] > 0) {
      --refusals_[control_id];
      host_.Note(entry + "!");
      throw platform::Failure("the box refused " + entry);
    }
    host_.Note(entry);
    FakeForm::SetText(control_id, text);
  }
  std::string GetText(int control_id) override {
    host_.Note("GetText(" + ControlName(control_id) + ")");
    return FakeForm::GetText(control_id);
  }
  void ShowMessage(const std::string& text) override {
    host_.Note("ShowMessage");
    FakeForm::ShowMessage(text);
  }
  void Close() override {
    host_.Note("Close");
    FakeForm::Close();
  }

 private:
  FakeHost& host_;
  std::map<int, int> refusals_;
};

struct Station {
  explicit Station(std::vector<Reading> readings = {}) : host(std::move(readings)), form(host) {
    logger.on_call = [this](const RecordedCall& call) { host.Note(Shape(call)); };
    logger.Entry("getlogfrequency").write = [this](std::vector<platform::Arg>& args) {
      *args[1].double_ref = logger_rx;
    };
    logger.Answer("getantennaazimuth", 135);
  }

  // Start-up and the poll loop as the program starts them, until the script of readings runs
  // out.
  void Start() { platform::StartProgram(ostrel, actions, host); }
  void Run() {
    try {
      Start();
    } catch (const StopLoop&) {
    }
  }
  // A click as the window takes it, run as its own action.
  void Click(int button) {
    actions.Run(platform::ActionKind::Click, "", ostrel.TakeClick(button).action);
  }

  // Start-up alone (no readings, so the first open ends the run), then a clean journal.
  void StartQuietly() {
    Run();
    Mark();
  }

  void Mark() { mark = host.journal().size(); }
  Journal Since() const { return Journal(host.journal().begin() + mark, host.journal().end()); }

  std::vector<double> Azimuths() const {
    std::vector<double> sent;
    for (const RecordedCall& call : logger.calls) {
      if (call.name == "SetAntennaAzimuth") sent.push_back(call.args.at(0).value);
    }
    return sent;
  }

  std::string Shows(int id) const { return form.Text(id); }

  double logger_rx = 14074;
  EndingHost host;
  JournaledForm form;
  FakeLogger logger;
  platform::ActionRunner actions;
  ostrel::OstrelForm ostrel{form, host, logger, actions};
  std::size_t mark = 0;
};

const std::string kLogFrequency = "getlogfrequency(Int16&, Double&, Double&, Int16&)";

// The calls of one binding and what follows it on entry object `n`.
std::string Bind(int n) { return "document#" + std::to_string(n) + ".getentry(Empty&)"; }
std::string OnEntry(int n, const std::string& call) {
  return "entry#" + std::to_string(n) + "." + call;
}
const std::string kFind = "GetActiveObject(writelog.document)";

// A refresh from the logger on entry object `n`: its three reads, then the bearing, band and
// frequency boxes showing what they gave.
Journal Refresh(int n, const std::string& bearing, const std::string& band,
                const std::string& frequency) {
  return {OnEntry(n, kLogFrequency),      OnEntry(n, "getantennaazimuth()"),
          OnEntry(n, "getband()"),        "SetText(Text3, " + bearing + ")",
          "SetText(Text4, " + band + ")", "SetText(Text5, " + frequency + ")"};
}

Journal Joined(std::initializer_list<Journal> parts) {
  Journal joined;
  for (const Journal& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

TEST(OstrelForm, StartUpShowsTheWindowFirstThenReadsTheLoggerThenPolls) {
  Station s;
  s.logger.Answer("getband", 7);
  s.logger_rx = 7074.5;
  s.Run();
  const Journal expected = Joined({
      {"Show", kFind, Bind(1)},
      Refresh(1, "135", "7", "7074.5"),
      {"Yield", "Sleep(250)", "Open(ft1000file)"},
  });
  EXPECT_EQ(s.host.journal(), expected);
  EXPECT_EQ(s.Shows(ostrel::kReadingBox), "");
  EXPECT_EQ(s.Shows(ostrel::kSevenDigitBox), "");
}

TEST(OstrelForm, LoggerAbsentAtStartFailsAfterTheWindowIsShownAndNoCycleRuns) {
  Station s({std::string("1402550")});
  s.logger.running = false;
  EXPECT_THROW(s.Start(), platform::Failure);
  EXPECT_EQ(s.host.journal(), (Journal{"Show", kFind}));
  EXPECT_EQ(s.Shows(ostrel::kBearingBox), "");
  EXPECT_EQ(s.Shows(ostrel::kReceiveBox), "");
}

struct ReadingCase {
  std::string file;
  std::string in;   // Text1
  std::string out;  // Text2
};

TEST(OstrelForm, EachReadingShowsAsParsedAndInItsSevenDigitForm) {
  const ReadingCase cases[] = {
      {"1402550", "1402550", "1402550"},
      {"01402550", "1402550", "1402550"},
      {"1402550\r\n", "1402550", "1402550"},
      {"180000", "180000", "0180000"},
      {"999999", "999999", "0999999"},
      {"1000000", "1000000", "1000000"},
      {"99999", "99999", "099999"},
      {"7", "7", "07"},
      {"14425000", "14425000", "1442500"},
      {"144250000", "14425000", "1442500"},  // cut to eight characters before the parse
      {"abc", "0", "00"},
      {"\r\n", "0", "00"},
      {"1E999", "0", "00"},                 // too large for a number: read as none
      {"140255.5", "140255.5", "0140256"},  // halfway rounds to the even neighbour
      {"140256.5", "140256.5", "0140256"},
      {"-5", "-5", "0-5"},
      {"2.147E9", "2147000000", "2147000"},
      {"2.148E9", "2148000000", ""},  // beyond 32 bits: no seven-digit form
      {"1E10", "10000000000", ""},
      {"-1E10", "-10000000000", ""},
  };
  for (const ReadingCase& c : cases) {
    Station s({c.file});
    s.Run();
    EXPECT_EQ(s.Shows(ostrel::kReadingBox), c.in) << "reading " << Visible(c.file);
    EXPECT_EQ(s.Shows(ostrel::kSevenDigitBox), c.out) << "reading " << Visible(c.file);
  }
}

TEST(OstrelForm, ReadingBeyondThirtyTwoBitsDoesNotHoldUpTheLoop) {
  Station s(
      {std::string("1402550"), std::string("1E10"), std::string("1E10"), std::string("180000")});
  Journal seen;  // Text1 and Text2 at each cycle's yield
  s.host.OnYield([&] {
    seen.push_back(s.Shows(ostrel::kReadingBox) + "|" + s.Shows(ostrel::kSevenDigitBox));
  });
  s.Run();
  const Journal expected = {"|", "1402550|1402550", "10000000000|", "10000000000|",
                            "180000|0180000"};
  EXPECT_EQ(seen, expected);
  // One yield per cycle: no step waited for a retry.
  int opens = 0, yields = 0;
  for (const std::string& entry : s.host.journal()) {
    opens += entry == "Open(ft1000file)";
    yields += entry == "Yield";
  }
  EXPECT_EQ(yields, opens);
}

TEST(OstrelForm, ChangeHandlerNeverTalksToTheLogger) {
  Station s({std::string("1402550"), std::string("180000\n"), std::string("1E10")});
  s.Run();
  EXPECT_EQ(s.logger.calls.size(), 5u);  // the start-up's binding and reads only
}

TEST(OstrelForm, RefusedOutBoxIsWrittenAgainAloneWhileInShowsTheNewReading) {
  Station s({std::string("1402550"), std::string("180000")});
  Journal during_wait;  // Text1 and Text2 at each retry wait
  bool armed = false;
  s.host.OnYield([&] {
    const Journal& j = s.host.journal();
    if (j.size() >= 2 && j[j.size() - 2].ends_with("!")) {
      during_wait.push_back(s.Shows(ostrel::kReadingBox) + "|" + s.Shows(ostrel::kSevenDigitBox));
    } else if (s.ostrel.freq == "1402550" && !armed) {
      armed = true;  // the first reading is shown; refuse the next two writes of "Out"
      s.form.FailNextWrites(ostrel::kSevenDigitBox, 2);
    }
  });
  s.Run();
  EXPECT_EQ(during_wait, (Journal{"180000|1402550", "180000|1402550"}));
  EXPECT_EQ(s.Shows(ostrel::kSevenDigitBox), "0180000");
  int text1_writes = 0;
  for (const std::string& entry : s.host.journal())
    text1_writes += entry == "SetText(Text1, 180000)";
  EXPECT_EQ(text1_writes, 1);
}

struct FrameCase {
  std::string file;
  std::array<int, 5> codes;
};

TEST(OstrelForm, EachReadingBuildsItsPackedDigitFrameAndReSendRebuildsIt) {
  const FrameCase cases[] = {
      {"1402550", {0x50, 0x25, 0x40, 0x01, 10}},
      {"180000", {0x00, 0x00, 0x18, 0x00, 10}},  // "0180000"
      {"14425000", {0x00, 0x25, 0x44, 0x01, 10}},
      {"99999", {0x9, 0x99, 0x99, 0x00, 10}},  // "099999": the low group holds one digit
      {"abc", {0, 0, 0, 0, 10}},
  };
  for (const FrameCase& c : cases) {
    Station s({c.file});
    s.Run();
    std::string fr;
    for (int code : c.codes) fr += static_cast<char>(code);
    EXPECT_EQ(s.ostrel.frame.codes, c.codes) << "reading " << c.file;
    EXPECT_EQ(s.ostrel.frame.fr, fr) << "reading " << c.file;

    s.Mark();
    s.ostrel.OnClick(ostrel::kReSendButton);
    EXPECT_EQ(s.ostrel.frame.fr, fr) << "reading " << c.file;
    EXPECT_TRUE(s.Since().empty()) << "ReSend touched the window or the logger";
  }
}

TEST(OstrelForm, ReSendBeforeAnyReadingBuildsFiveZeroCodesAndShowsNothing) {
  Station s;
  s.StartQuietly();
  s.ostrel.OnClick(ostrel::kReSendButton);
  EXPECT_EQ(s.ostrel.frame.fr, std::string(5, '\0'));
  EXPECT_TRUE(s.Since().empty());
  EXPECT_EQ(s.Shows(ostrel::kReadingBox), "");
  EXPECT_EQ(s.Shows(ostrel::kSevenDigitBox), "");
}

TEST(OstrelForm, GetDataBindsAnewAndRefreshesBearingBandAndFrequency) {
  Station s;
  s.StartQuietly();
  s.logger.Answer("getband", 9);
  s.logger.Answer("getantennaazimuth", 271);
  s.logger_rx = 144300.25;
  s.form.decimal_separator = ",";
  s.ostrel.OnClick(ostrel::kGetDataButton);
  const Journal expected = Joined({{kFind, Bind(2)}, Refresh(2, "271", "9", "144300,25")});
  EXPECT_EQ(s.Since(), expected);
  // The earlier binding's objects were let go when the new ones were stored.
  EXPECT_TRUE(s.logger.documents.at(0).expired());
  EXPECT_TRUE(s.logger.entries.at(0).expired());
  EXPECT_FALSE(s.logger.entries.at(1).expired());
}

TEST(OstrelForm, SetRigReadsFrequencyAndBandThenPushesThenReadsTheBearing) {
  Station s;
  s.StartQuietly();
  s.form.texts[ostrel::kAzimuthEntry] = "90";
  s.logger.Answer("getantennaazimuth", 90);
  s.ostrel.OnClick(ostrel::kSetRigButton);
  const Journal expected = Joined({
      {"GetText(Text6)", kFind, Bind(2), OnEntry(2, kLogFrequency), OnEntry(2, "getband()"),
       OnEntry(2, "SetAntennaAzimuth(Double)")},
      Refresh(2, "90", "6", "14074"),
  });
  EXPECT_EQ(s.Since(), expected);
  EXPECT_EQ(s.Azimuths(), (std::vector<double>{90}));
}

// A click is made at the click: the azimuth the box held then is sent, whatever the operator types
// while the click waits its turn behind a busy logger.
TEST(OstrelForm, SetRigSendsTheAzimuthTheBoxHeldAtTheClick) {
  Station s;
  s.StartQuietly();
  s.form.texts[ostrel::kAzimuthEntry] = "123";
  const platform::Click click = s.ostrel.TakeClick(ostrel::kSetRigButton);
  EXPECT_EQ(click.input, "123") << "what tells two held Set Rig clicks apart";
  s.form.texts[ostrel::kAzimuthEntry] = "200";
  click.action();
  EXPECT_EQ(s.Azimuths(), (std::vector<double>{123}));
}

struct AzimuthCase {
  std::string typed;
  double sent;
};

TEST(OstrelForm, SetRigSendsTheNumberAtTheFrontOfTheEntryUnchecked) {
  const AzimuthCase cases[] = {
      {"", 0},      {"north", 0}, {"90", 90},         {"12.5", 12.5}, {"270x", 270},
      {"-10", -10}, {"400", 400}, {"  45", 45},       {"\t4\n5", 45}, {"12,5", 12},
      {"1E2", 100}, {"&H5A", 90}, {"359.99", 359.99},
  };
  for (const AzimuthCase& c : cases) {
    Station s;
    s.StartQuietly();
    s.form.texts[ostrel::kAzimuthEntry] = c.typed;
    s.Click(ostrel::kSetRigButton);
    EXPECT_EQ(s.Azimuths(), (std::vector<double>{c.sent})) << "typed " << Visible(c.typed);
    const RecordedCall& push = s.logger.calls.at(s.logger.calls.size() - 4);
    EXPECT_EQ(push.args.at(0).passing, platform::Passing::ByValue);
    EXPECT_EQ(push.args.at(0).kind, platform::ArgKind::Double);
    EXPECT_EQ(s.Shows(ostrel::kAzimuthEntry), c.typed) << "the entry keeps what was typed";
    EXPECT_EQ(s.Shows(ostrel::kBearingBox), "135") << "the bearing as the logger reports it";
  }
}

TEST(OstrelForm, AzimuthTooLargeForADoubleIsToldAndNothingIsSent) {
  Station s;
  s.StartQuietly();
  s.form.texts[ostrel::kAzimuthEntry] = "1E999";
  s.logger.Answer("getantennaazimuth", 10);
  s.logger.Answer("getband", 2);
  s.ostrel.OnClick(ostrel::kSetRigButton);
  const Journal expected = {
      "GetText(Text6)",        kFind,        Bind(2), OnEntry(2, kLogFrequency),
      OnEntry(2, "getband()"), "ShowMessage"};
  EXPECT_EQ(s.Since(), expected);
  ASSERT_EQ(s.form.messages.size(), 1u);
  EXPECT_NE(s.form.messages[0].find("1E999"), std::string::npos) << s.form.messages[0];
  EXPECT_EQ(s.Shows(ostrel::kBearingBox), "135");
  EXPECT_EQ(s.Shows(ostrel::kBandBox), "6");
  // The window goes on: the next Set Rig with a number sends it.
  s.form.texts[ostrel::kAzimuthEntry] = "45";
  s.ostrel.OnClick(ostrel::kSetRigButton);
  EXPECT_EQ(s.Azimuths(), (std::vector<double>{45}));
  EXPECT_EQ(s.Shows(ostrel::kBearingBox), "10");
}

struct RefusalCase {
  const char* what;
  int button;
  const char* method;  // the entry method that fails; nullptr: the logger is not running
  std::size_t calls;   // the logger calls made, the failing one included
};

TEST(OstrelForm, FailingLoggerCallLeavesAClickedHandlerAndTheDisplaysAsTheyWere) {
  const RefusalCase cases[] = {
      {"Get Data, logger gone", ostrel::kGetDataButton, nullptr, 1},
      {"Get Data, band refused", ostrel::kGetDataButton, "getband", 5},
      {"Set Rig, logger gone", ostrel::kSetRigButton, nullptr, 1},
      {"Set Rig, band refused", ostrel::kSetRigButton, "getband", 4},
      {"Set Rig, push refused", ostrel::kSetRigButton, "SetAntennaAzimuth", 5},
      {"Set Rig, bearing refused", ostrel::kSetRigButton, "getantennaazimuth", 7},
  };
  for (const RefusalCase& c : cases) {
    Station s;
    s.StartQuietly();
    s.logger.calls.clear();
    s.logger.Answer("getantennaazimuth", 20);
    if (c.method == nullptr) {
      s.logger.running = false;
    } else {
      s.logger.Entry(c.method).fails = true;
    }
    EXPECT_THROW(s.ostrel.OnClick(c.button), platform::Failure) << c.what;
    EXPECT_EQ(s.logger.calls.size(), c.calls) << c.what;
    EXPECT_EQ(s.Shows(ostrel::kBearingBox), "135") << c.what;
  }
}

TEST(OstrelForm, BearingBeyondSixteenBitsFailsTheClick) {
  Station s;
  s.StartQuietly();
  s.logger.Answer("getantennaazimuth", 40000);
  EXPECT_THROW(s.ostrel.OnClick(ostrel::kGetDataButton), platform::Failure);
  EXPECT_EQ(s.Shows(ostrel::kBearingBox), "135");
}

TEST(OstrelForm, LoggerClosedWhileRunningReadingsStillShowAndARestartIsFound) {
  Station s({std::string("1402550"), std::string("180000")});
  s.host.OnYield([&] { s.logger.running = false; });
  s.Run();
  EXPECT_EQ(s.Shows(ostrel::kSevenDigitBox), "0180000");
  EXPECT_THROW(s.ostrel.OnClick(ostrel::kGetDataButton), platform::Failure);
  s.logger.running = true;
  s.logger.Answer("getband", 3);
  s.ostrel.OnClick(ostrel::kGetDataButton);
  EXPECT_EQ(s.Shows(ostrel::kBandBox), "3");
}

TEST(OstrelForm, QuitClosesFilesThenTheWindowThenEnds) {
  for (bool by_frame : {false, true}) {
    Station s;
    s.StartQuietly();
    if (by_frame) {
      EXPECT_THROW(s.ostrel.OnCloseRequest(), StopLoop);
    } else {
      EXPECT_THROW(s.ostrel.OnClick(ostrel::kQuitButton), StopLoop);
    }
    EXPECT_EQ(s.Since(), (Journal{"CloseAll", "Close", "EndProcess(0)"}))
        << (by_frame ? "close box" : "QUIT");
  }
}

TEST(OstrelForm, QuitDuringARetriedReadClosesTheOpenFile) {
  Station s({std::string("1402550")});
  s.host.FailNext("Read", 1);
  s.host.OnYield([&] {
    if (s.host.file_open()) s.ostrel.OnClick(ostrel::kQuitButton);
  });
  s.Run();
  EXPECT_FALSE(s.host.file_open());
  const Journal& j = s.host.journal();
  ASSERT_GE(j.size(), 5u);
  EXPECT_EQ(Journal(j.end() - 5, j.end()),
            (Journal{"Read!", "Yield", "CloseAll", "Close", "EndProcess(0)"}));
  EXPECT_EQ(s.Shows(ostrel::kReadingBox), "");
}

}  // namespace
