// SPDX-License-Identifier: MIT
// The conversation with the logger, against a fake logger that records every call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fake_logger.h"
#include "platform/failure.h"
#include "station/logger_link.h"

namespace {

using station::LinkDialect;
using station_test::Arg;
using station_test::ArgKind;
using station_test::FakeLogger;
using station_test::Passing;
using station_test::RecordedCall;

using Calls = std::vector<std::string>;

// Checks what the link sends to the logger and what it does with the answers, for two dialects
// that differ in the selector passed to GetEntry and in whether a refresh reads the bearing. Each
// test builds a window around a fresh fake logger, may script the fake's answers, writes or
// failures, and binds before using the entry. The link works on the window's own variables and
// references, so results are read from there, while the fake's record shows the order, kinds,
// passing and values of the calls. Dialects are told apart by address.
const LinkDialect* const kVantic = &station::kVanticDialect;
const LinkDialect* const kOstrel = &station::kOstrelDialect;

// The expected texts must match what Shape builds, including letter case: the fake finds methods
// without regard to case but records names as sent. The number after # counts the objects handed
// out, so #1 belongs to the first binding.
const std::string kFind = "GetActiveObject(writelog.document)";
const std::string kVanticEntry = "document#1.GetEntry(Int16&)";
const std::string kOstrelEntry = "document#1.getentry(Empty&)";
const std::string kLogFrequency = "entry#1.getlogfrequency(Int16&, Double&, Double&, Int16&)";
const std::string kBand = "entry#1.getband()";
const std::string kBearing = "entry#1.getantennaazimuth()";

// One window's side of the link: its two references and its exchange variables.
struct Window {
  explicit Window(const LinkDialect* dialect) : link(*dialect, logger, objects, exchange) {}

  // Declared ahead of the link, which is constructed from these members, and ahead of the objects,
  // whose fakes keep a reference to the logger. Destruction runs in reverse, so the logger goes
  // last.
  FakeLogger logger;
  station::LoggerObjects objects;
  station::LoggerExchange exchange;
  // A frequency push takes this variable by reference, so tests can compare its address and see
  // what the logger wrote back.
  double freqflo3 = 0;
  station::LoggerLink link;
};

// What each argument of a recorded call held as the call began, and which variable each one
// passed by reference points at.
std::vector<double> Values(const RecordedCall& call) {
  // The fake copies these values before it runs a scripted write, so they show what was sent even
  // if the variable has changed since.
  std::vector<double> values;
  for (const auto& arg : call.args) values.push_back(arg.value);
  return values;
}
std::vector<const void*> Places(const RecordedCall& call) {
  std::vector<const void*> places;
  for (const auto& arg : call.args) places.push_back(arg.where);
  return places;
}

// The calls of the binding every case starts with.
Calls Binding(const LinkDialect* dialect) {
  return {kFind, dialect == kVantic ? kVanticEntry : kOstrelEntry};
}

// The step runs on a window that is already bound; its expected calls are appended to those of the
// first binding.
struct SequenceCase {
  const char* name;
  const LinkDialect* dialect;
  std::function<void(Window&)> after_binding;
  Calls expected;  // the calls after the binding's
};

TEST(LoggerLink, EachOperationSendsItsNamesKindsAndPassingInOrder) {
  const std::vector<SequenceCase> cases = {
      {"Vantic binding", kVantic, [](Window&) {}, {}},
      {"Ostrel binding", kOstrel, [](Window&) {}, {}},
      {"frequencies", kVantic, [](Window& w) { w.link.ReadLogFrequency(); }, {kLogFrequency}},
      {"band", kVantic, [](Window& w) { w.link.ReadBand(); }, {kBand}},
      {"bearing", kOstrel, [](Window& w) { w.link.ReadBearing(); }, {kBearing}},
      {"azimuth push",
       kOstrel,
       [](Window& w) { w.link.PushAzimuth(123.5); },
       {"entry#1.SetAntennaAzimuth(Double)"}},
      {"frequency push",
       kVantic,
       [](Window& w) { w.link.PushLogFrequency(w.freqflo3); },
       {"entry#1.SetLogFrequencyEx(Int16, Double&, Double&, Int16)"}},
      {"Vantic refresh",
       kVantic,
       [](Window& w) { w.link.RefreshFromLogger(); },
       {kLogFrequency, kBand}},
      {"Ostrel refresh",
       kOstrel,
       [](Window& w) { w.link.RefreshFromLogger(); },
       {kLogFrequency, kBearing, kBand}},
      {"a second binding serves the later calls",
       kVantic,
       [](Window& w) {
         // The fake hands out new objects here, so the band read must go to entry#2; a link still
         // using the old reference would show entry#1.
         w.link.BindLogger();
         w.link.ReadBand();
       },
       {kFind, "document#2.GetEntry(Int16&)", "entry#2.getband()"}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(c.dialect);
    w.link.BindLogger();
    c.after_binding(w);
    Calls expected = Binding(c.dialect);
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // The whole record is compared, so an extra, missing or reordered call fails the case.
    EXPECT_EQ(w.logger.Shapes(), expected);
  }
}

TEST(LoggerLink, ValuesPassedByValueArriveAsGiven) {
  Window ostrel(kOstrel);
  ostrel.link.BindLogger();
  ostrel.link.PushAzimuth(123.5);
  EXPECT_EQ(ostrel.logger.calls.back().args.at(0).value, 123.5);

  Window vantic(kVantic);
  vantic.link.BindLogger();
  vantic.freqflo3 = 2304100;
  vantic.link.PushLogFrequency(vantic.freqflo3);
  // The pushed frequency stands in both middle positions, between two 16-bit zeros.
  EXPECT_EQ(Values(vantic.logger.calls.back()), (std::vector<double>{0, 2304100, 2304100, 0}));
}

TEST(LoggerLink, WhatTheLoggerWritesIntoTheFrequencyArgumentsLandsInTheWindow) {
  Window w(kVantic);
  // The fake runs this after recording the call, writing through the pointers the link passed in.
  w.logger.Entry("getlogfrequency").write = [](std::vector<Arg>& args) {
    *args[0].int16_ref = 3;
    *args[1].double_ref = 1410025.5;
    *args[2].double_ref = 1410030;
    *args[3].int16_ref = 1;
  };
  w.link.BindLogger();
  w.link.ReadLogFrequency();
  EXPECT_EQ(w.exchange.mode, 3);
  EXPECT_EQ(w.exchange.rx, 1410025.5);
  EXPECT_EQ(w.exchange.Tx, 1410030);
  EXPECT_EQ(w.exchange.split, 1);

  // The next call hands the logger the window's own variables, holding what it wrote last.
  w.logger.Entry("getlogfrequency").write = nullptr;
  // With no write scripted the variables keep their contents, so this call shows what the link
  // itself passes.
  w.link.ReadLogFrequency();
  const RecordedCall& again = w.logger.calls.back();
  const std::vector<const void*> variables = {&w.exchange.mode, &w.exchange.rx, &w.exchange.Tx,
                                              &w.exchange.split};
  // Comparing addresses rules out temporaries that are copied back afterwards, which equal values
  // alone would not.
  EXPECT_EQ(Places(again), variables);
  EXPECT_EQ(Values(again), (std::vector<double>{3, 1410025.5, 1410030, 1}));
}

TEST(LoggerLink, ARadioSelectorChangedByTheLoggerIsPassedAtTheNextBinding) {
  Window w(kVantic);
  w.exchange.radio = 1;
  // The selector goes out as 1 and comes back as 2, and the second binding must then send 2.
  w.logger.Document("GetEntry").write = [](std::vector<Arg>& args) { *args[0].int16_ref = 2; };
  w.link.BindLogger();
  EXPECT_EQ(w.exchange.radio, 2);
  w.link.BindLogger();
  // A binding makes two calls, the lookup and then GetEntry, so indexes 1 and 3 are the two
  // GetEntry calls.
  ASSERT_EQ(w.logger.calls.size(), 4u);
  EXPECT_EQ(w.logger.calls[1].args.at(0).value, 1);
  EXPECT_EQ(w.logger.calls[3].args.at(0).value, 2);
  EXPECT_EQ(w.logger.calls[3].args.at(0).where, &w.exchange.radio);
}

TEST(LoggerLink, AFrequencyWrittenBackByTheLoggerLandsInTheVariablePushed) {
  Window w(kVantic);
  // Only the first frequency position is written; the second refers to the same variable and needs
  // no write of its own.
  w.logger.Entry("SetLogFrequencyEx").write = [](std::vector<Arg>& args) {
    *args[1].double_ref = 2304100.5;
  };
  w.link.BindLogger();
  w.freqflo3 = 2304100;
  w.link.PushLogFrequency(w.freqflo3);
  EXPECT_EQ(w.freqflo3, 2304100.5);
  // Both frequency positions are the one variable.
  const RecordedCall& push = w.logger.calls.back();
  EXPECT_EQ(push.args.at(1).where, &w.freqflo3);
  EXPECT_EQ(push.args.at(2).where, &w.freqflo3);
}

TEST(LoggerLink, WhatTheLoggerPutsIntoOstrelsEmptySelectorIsDropped) {
  Window w(kOstrel);
  // The fields are filled with values other than 7, the number the logger writes below, so a stray
  // write into one of them would show.
  w.exchange = {5, 14025, 14030, 1, 6, 90, 1};
  const station::LoggerExchange before = w.exchange;
  w.logger.Document("getentry").write = [](std::vector<Arg>& args) {
    // The empty selector has no variable behind it, so the fake changes the argument itself,
    // including its kind.
    args[0].kind = ArgKind::Double;
    args[0].double_value = 7;
    args[0].int16_value = 7;
  };
  w.link.BindLogger();
  w.link.BindLogger();
  ASSERT_EQ(w.logger.calls.size(), 4u);
  // Each binding passes a fresh empty value, not the one the logger filled.
  for (const RecordedCall* call : {&w.logger.calls[1], &w.logger.calls[3]}) {
    ASSERT_EQ(call->args.size(), 1u);
    EXPECT_EQ(call->args[0].kind, ArgKind::Empty);
    EXPECT_EQ(call->args[0].passing, Passing::ByReference);
    EXPECT_EQ(call->args[0].value, 0);
    // Although passed by reference, the argument points at no caller's variable, so there is no
    // place in the window for an answer to land.
    EXPECT_EQ(call->args[0].where, nullptr);
  }
  EXPECT_EQ(w.exchange.mode, before.mode);
  EXPECT_EQ(w.exchange.rx, before.rx);
  EXPECT_EQ(w.exchange.Tx, before.Tx);
  EXPECT_EQ(w.exchange.split, before.split);
  EXPECT_EQ(w.exchange.band, before.band);
  EXPECT_EQ(w.exchange.bearing, before.bearing);
  EXPECT_EQ(w.exchange.radio, before.radio);
  // Dropping the selector's new content does not affect the binding, which still yields an entry.
  EXPECT_NE(w.objects.entry, nullptr);
}

struct AnswerCase {
  const LinkDialect* dialect;  // Vantic reads the band, Ostrel the bearing
  std::optional<double> answer;
  std::optional<std::int16_t> expected;  // nullopt: a failure
};

// The answer arrives as a double or as no number at all. For example 359.5 is stored as 360, while
// 32767.5 would round to 32768 and must fail, leaving the variable as it was.
TEST(LoggerLink, BandAndBearingAnswersRoundHalfToEvenInto16Bits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<AnswerCase> cases = {
      {kVantic, 6.5, 6},
      {kVantic, 7.5, 8},
      {kVantic, -6.5, -6},
      {kVantic, 32767, 32767},
      {kVantic, -32768.5, -32768},
      {kVantic, 32767.5, std::nullopt},
      {kVantic, 40000, std::nullopt},
      {kVantic, nan, std::nullopt},
      {kVantic, std::nullopt, std::nullopt},
      {kOstrel, 359.5, 360},
      {kOstrel, 40000, std::nullopt},
      {kOstrel, std::nullopt, std::nullopt},
  };
  for (const AnswerCase& c : cases) {
    const bool band = c.dialect == kVantic;
    const char* method = band ? "getband" : "getantennaazimuth";
    SCOPED_TRACE(std::string(method) + " answering " +
                 (c.answer ? testing::PrintToString(*c.answer) : "no number"));
    Window w(c.dialect);
    // No case expects 99, so finding it afterwards means nothing was stored.
    w.exchange.band = 99;
    w.exchange.bearing = 99;
    w.logger.Answer(method, c.answer);
    w.link.BindLogger();
    auto read = [&] { band ? w.link.ReadBand() : w.link.ReadBearing(); };
    // A reference, so the checks below see the variable as it is after the read.
    const std::int16_t& target = band ? w.exchange.band : w.exchange.bearing;
    if (c.expected) {
      EXPECT_NO_THROW(read());
      EXPECT_EQ(target, *c.expected);
    } else {
      try {
        read();
        ADD_FAILURE() << "read without a failure";
      } catch (const platform::Failure& e) {
        // The failure has to name the method, so that a message tells which answer could not be
        // used.
        EXPECT_NE(std::string(e.what()).find(std::string("The logger's answer to ") + method),
                  std::string::npos)
            << e.what();
      }
      EXPECT_EQ(target, 99);
    }
  }
}

TEST(LoggerLink, AGetEntryAnswerThatIsNoObjectIsAFailure) {
  Window w(kVantic);
  // The fake now returns a number and no object, so the call itself succeeds and the link has to
  // notice that there is no entry to keep.
  w.logger.Document("GetEntry").answers_object = false;
  w.logger.Document("GetEntry").number = 0;
  w.logger.Document("GetEntry").description = "Integer 0";
  EXPECT_THROW(w.link.BindLogger(), platform::Failure);
  EXPECT_EQ(w.logger.Shapes(), (Calls{kFind, kVanticEntry}));
}

TEST(LoggerLink, NoRunningLoggerFailsTheBindingBeforeAnyCall) {
  Window w(kOstrel);
  w.logger.running = false;
  try {
    w.link.BindLogger();
    ADD_FAILURE() << "bound without a running logger";
  } catch (const platform::Failure& e) {
    // The text is the one the lookup threw, so the link lets that failure through unchanged.
    EXPECT_EQ(std::string(e.what()), "no running object is registered as writelog.document");
  }
  // The fake records the lookup before it fails, so one entry is expected and no GetEntry follows.
  EXPECT_EQ(w.logger.Shapes(), (Calls{kFind}));
}

TEST(LoggerLink, CallsBeforeAnyBindingFail) {
  Window w(kVantic);
  EXPECT_THROW(w.link.ReadBand(), platform::Failure);
  EXPECT_THROW(w.link.RefreshFromLogger(), platform::Failure);
  // The failure arises before the logger is reached, and the link does not try to bind by itself.
  EXPECT_TRUE(w.logger.calls.empty());
}

struct AbandonCase {
  const LinkDialect* dialect;
  const char* failing;  // the method that fails
  bool with_overflow;   // fails by answering a value too large instead
  Calls expected;       // after the binding
};

// A refresh reads the frequencies, then the bearing for Ostrel, then the band. A failure at one
// step must keep the later ones from being sent.
TEST(LoggerLink, AFailureInTheRefreshAbandonsTheRestOfIt) {
  const std::vector<AbandonCase> cases = {
      {kVantic, "getlogfrequency", false, {kLogFrequency}},
      {kOstrel, "getlogfrequency", false, {kLogFrequency}},
      {kOstrel, "getantennaazimuth", false, {kLogFrequency, kBearing}},
      {kOstrel, "getantennaazimuth", true, {kLogFrequency, kBearing}},
  };
  for (const AbandonCase& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + (c.with_overflow ? " answering 40000" : " failing"));
    Window w(c.dialect);
    w.exchange.band = 99;
    w.link.BindLogger();
    if (c.with_overflow) {
      // The call itself succeeds here and is recorded; the failure comes when 40000 does not fit
      // into 16 bits.
      w.logger.Answer(c.failing, 40000);
    } else {
      w.logger.Entry(c.failing).fails = true;
    }
    EXPECT_THROW(w.link.RefreshFromLogger(), platform::Failure);
    const Calls all = w.logger.Shapes();
    // Skips the lookup and GetEntry of the binding.
    const Calls after(all.begin() + 2, all.end());
    EXPECT_EQ(after, c.expected);
    // The band is read last in both dialects, so it must still hold its earlier value.
    EXPECT_EQ(w.exchange.band, 99);
  }
}

TEST(LoggerLink, EachBindingReplacesBothReferencesAndReleasesTheOldOnes) {
  for (const LinkDialect* dialect : {kVantic, kOstrel}) {
    SCOPED_TRACE(dialect == kVantic ? "Vantic" : "Ostrel");
    Window w(dialect);
    w.link.BindLogger();
    ASSERT_EQ(w.logger.documents.size(), 1u);
    ASSERT_EQ(w.logger.entries.size(), 1u);
    // The fake keeps weak references, which do not count, so a count of 1 leaves no room for a
    // second owner.
    EXPECT_EQ(w.logger.documents[0].use_count(), 1);  // the window's reference only
    EXPECT_EQ(w.logger.entries[0].use_count(), 1);

    // By the second GetEntry the first document is released, the first entry not yet.
    bool checked = false;
    // The hook runs after a call is recorded but before it is answered, so it sees the references
    // halfway through the second binding: the new document is in place and the new entry does not
    // exist yet.
    w.logger.on_call = [&](const RecordedCall& call) {
      if (call.object != "document#2") return;
      checked = true;
      EXPECT_TRUE(w.logger.documents[0].expired());
      EXPECT_FALSE(w.logger.entries[0].expired());
    };
    w.link.BindLogger();
    // Without this, the checks inside the hook could be skipped unnoticed if no call reached
    // document#2.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.logger.documents[0].expired());
    EXPECT_TRUE(w.logger.entries[0].expired());
    EXPECT_EQ(w.objects.document, w.logger.documents.at(1).lock());
    EXPECT_EQ(w.objects.entry, w.logger.entries.at(1).lock());
    // The owners made by lock() above ended with their statements, so the count is back to the
    // window's own reference.
    EXPECT_EQ(w.logger.documents[1].use_count(), 1);
    EXPECT_EQ(w.logger.entries[1].use_count(), 1);
  }
}

}  // namespace
