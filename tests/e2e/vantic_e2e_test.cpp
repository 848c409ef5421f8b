// SPDX-License-Identifier: MIT
// Vantic as an operator meets it: the real program beside the logger stand-in.
#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e_station.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using vantic::kBandBox;
using vantic::kGetDataButton;
using vantic::kPushedBox;
using vantic::kQuitButton;
using vantic::kReadingBox;
using vantic::kReceiveBox;
using vantic::kSetRigButton;

class VanticTest : public StationTest {
 protected:
  // Starts the stand-in on `band` and Vantic beside it, and waits for the start-up reads.
  void StartStation(short band = 6) {
    StartStandin();
    standin->Set(L"band", band);
    vantic = StartVantic();
    ASSERT_TRUE(vantic->WaitForText(kBandBox, std::to_string(band)));
  }

  // Writes a reading and returns the push it caused.
  std::string Feed(const std::string& reading) {
    std::size_t mark = JournalSize();
    dir.WriteFrequency(reading);
    return WaitForCall(kPushPrefix, mark);
  }

  // Returns once Vantic has read ft1000file at least once since the call. Each Get Data runs in
  // one of the loop's yields, and every cycle reads the file between two yields: two clicks, the
  // second only after the first has written its last box, have a read between them. (Should the
  // second land in the first one's yield after all, the check that follows is weaker, never
  // wrong.)
  void WaitForARead() {
    for (int click = 0; click < 2; ++click) {
      vantic->SetText(kReceiveBox, kMarker);
      vantic->Click(kGetDataButton);
      ASSERT_TRUE(WaitUntil([&] { return vantic->Text(kReceiveBox) != kMarker; }));
    }
  }

  std::unique_ptr<Program> vantic;
};

TEST_F(VanticTest, WorkedExamplePushesIfPlusLocalOscillator) {
  StartStation(6);
  EXPECT_EQ(Feed("2810000\r\n"), PushLine("2304100"));
  EXPECT_TRUE(vantic->WaitForText(kPushedBox, "2304100"));
  EXPECT_EQ(vantic->Text(kReadingBox), " 2810000");
  // The pushed value shows as soon as the logger has it; the read-back's boxes follow.
  EXPECT_TRUE(vantic->WaitForText(kReceiveBox, "2304100"));  // the logger took the push
  EXPECT_EQ(vantic->Text(kBandBox), "6");
}

TEST_F(VanticTest, EveryCallHasItsNameKindsAndPassing) {
  StartStation(6);
  standin->Set(L"mode", 3);
  standin->Set(L"split", 1);
  Feed("2810000\n");
  ASSERT_TRUE(vantic->WaitForText(kPushedBox, "2304100"));
  const std::vector<std::string> expected = {
      // start-up
      "GetEntry(I2 byref 1) -> DISPATCH",
      "getlogfrequency(I2 byref 0, R8 byref 0, R8 byref 0, I2 byref 0) -> EMPTY",
      "getband() -> I2 6",
      // the change: Set Rig pressed
      "GetEntry(I2 byref 1) -> DISPATCH",
      "getlogfrequency(I2 byref 0, R8 byref 14074, R8 byref 14074, I2 byref 0) -> EMPTY",
      "getband() -> I2 6",
      PushLine("2304100"),
      "getlogfrequency(I2 byref 3, R8 byref 14074, R8 byref 14074, I2 byref 1) -> EMPTY",
      "getband() -> I2 6",
  };
  EXPECT_TRUE(WaitUntil([&] { return standin->Journal().size() >= expected.size(); }));
  EXPECT_EQ(standin->Journal(), expected) << Dump(standin->Journal());
}

struct BandCase {
  short band;
  const char* pushed;  // for an IF of 28 000 kHz
};

TEST_F(VanticTest, BandPlanGivesEachBandItsOscillator) {
  StartStation(6);
  const BandCase plan[] = {{0, "50000"},    {1, "144000"},   {2, "222000"},    {3, "432000"},
                           {4, "903000"},   {5, "1296000"},  {6, "2304000"},   {7, "3456000"},
                           {8, "5760000"},  {9, "10368000"}, {10, "24192000"}, {11, "50000"},
                           {12, "50000"},   {-1, "50000"},   {6, "2304000"},   {-7, "2304000"},
                           {32767, "50000"}};
  bool crlf = false;
  for (const BandCase& row : plan) {
    standin->Set(L"band", row.band);
    crlf = !crlf;  // another line end makes the same value a new reading
    EXPECT_EQ(Feed(crlf ? "2800000\r\n" : "2800000\n"), PushLine(row.pushed))
        << "band " << row.band;
  }
}

TEST_F(VanticTest, FirstPushOnBandBelowZeroUsesTheFloor) {
  StartStation(-1);
  EXPECT_EQ(Feed("2800000"), PushLine("50000"));
  standin->Set(L"band", short{-3});
  EXPECT_EQ(Feed("2810000"), PushLine("50100"));  // the floor stays as the oscillator
}

struct IfCase {
  const char* reading;
  const char* pushed;  // on band 6
  const char* in_box;
};

TEST_F(VanticTest, IfRuleAndReadingsAsShown) {
  StartStation(6);
  const IfCase cases[] = {
      {"2699999", "2304100", " 2699999"},  // IF below 27 000 kHz: 28 100 instead
      {"2700000", "2303000", " 2700000"},  // exactly 27 000 stays
      {"99999999", "3275999.99", " 99999999"},
      {"-2810000", "2304100", "-2810000"},
      {"garbage", "2304100", " 0"},
      {"", "2304100", " 0"},                // an emptied file is a change too
      {"28 10000", "2304100", " 2810000"},  // blanks between digits
      {"2 81 0000", "2304100", " 281000"},  // nine characters: the last is cut
      {"1E999", "2304100", " 0"},           // too large for a number: read as none
  };
  for (const IfCase& c : cases) {
    EXPECT_EQ(Feed(c.reading), PushLine(c.pushed)) << "reading \"" << c.reading << "\"";
    EXPECT_TRUE(vantic->WaitForText(kReadingBox, c.in_box))
        << "reading \"" << c.reading << "\" shows " << vantic->Text(kReadingBox);
  }
}

TEST_F(VanticTest, FractionalPushShowsWithTheDecimalPoint) {
  StartStation(1);
  EXPECT_EQ(Feed("2810055\r\n"), PushLine("144100.55"));
  EXPECT_TRUE(vantic->WaitForText(kPushedBox, "144100.55"));
  EXPECT_EQ(vantic->Text(kReadingBox), " 2810055");
}

// The x64 and x86 programs push the same bits: the journal writes each push in the shortest form
// that reads back as the same double, 17 digits where it takes them. Done on the x87 unit, the
// sum is rounded in 80 bits first and several of these come out one unit in the last place off.
TEST_F(VanticTest, PushesTheSameBitsOnEveryArchitecture) {
  const short bands[] = {0, 1, 5, 300};
  struct Row {
    const char* reading;
    const char* pushed[4];  // for each band above
  };
  const Row rows[] = {
      {"3447108", {"56471.08", "150471.08000000002", "1302471.08", "56471.08"}},
      {"24626484",
       {"268264.83999999997", "362264.83999999997", "1514264.84", "268264.83999999997"}},
      {"2799999", {"49999.990000000005", "143999.99", "1295999.99", "49999.990000000005"}},
      {"14407411", {"166074.11", "260074.11", "1412074.1099999999", "166074.11"}},
      {"3333333", {"55333.33", "149333.33000000002", "1301333.33", "55333.33"}},
      {"2810055", {"50100.55", "144100.55", "1296100.55", "50100.55"}},
  };
  StartStation(6);
  for (std::size_t b = 0; b < std::size(bands); ++b) {
    standin->Set(L"band", bands[b]);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string("reading ") + row.reading + " on band " + std::to_string(bands[b]));
      const std::optional<std::string> pushed = drive::PushedKhz(Feed(row.reading));
      ASSERT_TRUE(pushed.has_value());
      std::cout << "push " << kArch << ": reading " << row.reading << " band " << bands[b] << " -> "
                << *pushed << std::endl;
      EXPECT_EQ(*pushed, row.pushed[b]);
    }
  }
}

TEST_F(VanticTest, SetRigBeforeAnyReadingPushesTheDefaultIf) {
  StartStation(6);
  std::size_t mark = JournalSize();
  vantic->Click(kSetRigButton);
  EXPECT_EQ(WaitForCall(kPushPrefix, mark), PushLine("2304100"));
  EXPECT_TRUE(vantic->WaitForText(kPushedBox, "2304100"));
  EXPECT_EQ(vantic->Text(kReadingBox), "");
}

TEST_F(VanticTest, SameTextIsNoChangeAnotherLineEndIs) {
  StartStation(6);
  std::size_t mark = JournalSize();
  EXPECT_EQ(Feed("2810000\r\n"), PushLine("2304100"));
  dir.WriteFrequency("2810000\r\n");  // rewritten, same text
  WaitForARead();
  EXPECT_EQ(CountCalls(kPushPrefix, mark), 1) << Dump(JournalSince(mark));
  EXPECT_EQ(Feed("2810000\n"), PushLine("2304100"));  // another line end: a change
  dir.WriteFrequency("2810000\n");
  WaitForARead();
  EXPECT_EQ(CountCalls(kPushPrefix, mark), 2) << Dump(JournalSince(mark));
}

// The band is read only by a push or a click: one changed in the logger while the file stays as it
// was is pushed with the next reading, or shown by the next Get Data.
TEST_F(VanticTest, ABandChangedInTheLoggerWaitsForTheNextReadingOrClick) {
  StartStation(6);
  EXPECT_EQ(Feed("2810000\r\n"), PushLine("2304100"));
  // The press is over once its read-back is in: the start-up's three calls and the press's six.
  ASSERT_TRUE(WaitUntil([&] { return JournalSize() >= 9; })) << Dump(JournalSince(0));

  standin->Set(L"band", short{7});
  std::size_t mark = JournalSize();
  WaitForReads(*vantic, 3);
  EXPECT_EQ(JournalSince(mark), std::vector<std::string>{}) << Dump(JournalSince(mark));
  EXPECT_EQ(vantic->Text(kBandBox), "6");
  EXPECT_EQ(Feed("2810000\n"), PushLine("3456100"));  // another line end: a new reading
  EXPECT_TRUE(vantic->WaitForText(kBandBox, "7"));

  standin->Set(L"band", short{8});
  mark = JournalSize();
  WaitForReads(*vantic, 3);
  EXPECT_EQ(JournalSince(mark), std::vector<std::string>{}) << Dump(JournalSince(mark));
  EXPECT_EQ(vantic->Text(kBandBox), "7");
  vantic->Click(kGetDataButton);
  EXPECT_TRUE(vantic->WaitForText(kBandBox, "8"));
  EXPECT_EQ(CountCalls(kPushPrefix, mark), 0) << Dump(JournalSince(mark));
}

TEST_F(VanticTest, FileAbsentAtStartIsPushedWhenItAppears) {
  StartStation(6);
  std::size_t mark = JournalSize();
  // Get Data still works while the open is retried.
  vantic->Click(kGetDataButton);
  ASSERT_FALSE(WaitForCall("getband", mark).empty());
  EXPECT_EQ(CountCalls(kPushPrefix, mark), 0);
  EXPECT_EQ(Feed("2810000"), PushLine("2304100"));
}

TEST_F(VanticTest, LoggerRestartedBetweenPressesIsFoundAgain) {
  StartStation(6);
  StopStandin();
  StartStandin(L"--band 7 --rx 7000");
  vantic->Click(kSetRigButton);
  EXPECT_EQ(WaitForCall(kPushPrefix), PushLine("3456100"));
  EXPECT_TRUE(vantic->WaitForText(kBandBox, "7"));
}

TEST_F(VanticTest, ReadingWhileLoggerIsAwayIsPushedWhenItReturns) {
  StartStation(6);
  StopStandin();
  dir.WriteFrequency("2810000");
  ASSERT_TRUE(vantic->WaitForText(kReadingBox, " 2810000"));
  StartStandin(L"--band 1");
  EXPECT_EQ(WaitForCall(kPushPrefix), PushLine("144100"));
  EXPECT_TRUE(vantic->Running());
}

TEST_F(VanticTest, LoggerThatChangesTheSelectorGetsItBack) {
  StartStandin();
  standin->WriteBack(L"GetEntry", 1, short{5});
  vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(kBandBox, "6"));
  std::size_t mark = JournalSize();
  vantic->Click(kGetDataButton);
  EXPECT_EQ(WaitForCall("GetEntry", mark), "GetEntry(I2 byref 5) -> DISPATCH");
}

TEST_F(VanticTest, LoggerThatRewritesThePushedFrequencyIsShown) {
  StartStation(6);
  standin->WriteBack(L"SetLogFrequencyEx", 2, 1234.5);
  Feed("2810000");
  EXPECT_TRUE(vantic->WaitForText(kPushedBox, "1234.5")) << vantic->Text(kPushedBox);
}

struct BandAnswer {
  double answer;
  const char* shown;
};

TEST_F(VanticTest, FractionalBandAnswersRoundHalfToEven) {
  StartStandin();
  standin->Set(L"band", 6.5);
  vantic = StartVantic();
  EXPECT_TRUE(vantic->WaitForText(kBandBox, "6"));
  standin->Set(L"band", 7.5);
  vantic->Click(kGetDataButton);
  EXPECT_TRUE(vantic->WaitForText(kBandBox, "8"));
}

TEST_F(VanticTest, BandBeyondSixteenBitsIsReported) {
  StartStandin();
  standin->Set(L"band", 40000.0);
  auto program = StartVantic();
  auto message = program->WaitForMessageBox();
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("getband"), std::string::npos) << *message;
  program->AnswerMessageBox();
  EXPECT_EQ(program->WaitForExit(), 1u);
}

TEST_F(VanticTest, RefusedCallInClickedGetDataIsReported) {
  StartStation(6);
  standin->Fail(L"getband", 1);
  vantic->Click(kGetDataButton);
  auto message = vantic->WaitForMessageBox();
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("getband"), std::string::npos) << *message;
  EXPECT_NE(message->find("The logger refused getband"), std::string::npos) << *message;
  vantic->AnswerMessageBox();
  EXPECT_EQ(vantic->WaitForExit(), 1u);
}

// Only the press from a new reading is retried: a Set Rig the operator clicks that fails is
// reported, and the program ends without trying again.
TEST_F(VanticTest, RefusedCallInClickedSetRigIsReportedAndEnds) {
  struct Refusal {
    const wchar_t* method;
    const char* told;
    int pushes;  // push attempts the journal shows
  };
  const Refusal refusals[] = {{L"getband", "The logger refused getband", 0},
                              {L"SetLogFrequencyEx", "The logger refused SetLogFrequencyEx", 1}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(Narrow(r.method));
    StartStation(6);
    std::size_t mark = JournalSize();
    standin->Fail(r.method, 1);
    vantic->Click(kSetRigButton);
    auto message = vantic->WaitForMessageBox();
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find(r.told), std::string::npos) << *message;
    vantic->AnswerMessageBox();
    EXPECT_EQ(vantic->WaitForExit(), 1u);
    EXPECT_EQ(CountCalls(kPushPrefix, mark), r.pushes) << Dump(JournalSince(mark));
    EXPECT_EQ(CountCalls("GetEntry", mark), 1) << "Set Rig was pressed again\n"
                                               << Dump(JournalSince(mark));
    StopStandin();
  }
}

TEST_F(VanticTest, RefusedPushFromAReadingIsRetriedUntilTheLoggerAnswers) {
  StartStation(6);
  standin->Fail(L"SetLogFrequencyEx", 3);
  std::size_t mark = JournalSize();
  dir.WriteFrequency("2810000");
  ASSERT_FALSE(WaitForCall(kPushPrefix, mark, 4).empty()) << Dump(JournalSince(mark));
  EXPECT_TRUE(vantic->WaitForText(kPushedBox, "2304100"));
  EXPECT_EQ(CountCalls("SetLogFrequencyEx(I2 byval 0, R8 byref 2304100", mark), 4);
}

TEST_F(VanticTest, ClickDuringASlowPushWaitsForTheNextYield) {
  StartStation(6);
  standin->Delay(L"SetLogFrequencyEx", 1500);
  std::size_t mark = JournalSize();
  dir.WriteFrequency("2810000");
  // Set Rig has read the band and is about to push; the logger then takes its time.
  ASSERT_FALSE(WaitForCall("getband", mark).empty());
  vantic->Click(kGetDataButton);
  ASSERT_FALSE(WaitForCall("GetEntry", mark, 2).empty());
  ASSERT_FALSE(WaitForCall("getband", mark, 3).empty()) << Dump(JournalSince(mark));
  std::vector<std::string> calls = JournalSince(mark);
  // Set Rig's whole sequence, then Get Data's: nothing of Get Data inside the push.
  const std::vector<std::string> expected = {"GetEntry",          "getlogfrequency", "getband",
                                             "SetLogFrequencyEx", "getlogfrequency", "getband",
                                             "GetEntry",          "getlogfrequency", "getband"};
  EXPECT_EQ(CallNames(calls), expected) << Dump(calls);
}

TEST_F(VanticTest, QuitEndsTheProgram) {
  StartStation(6);
  vantic->Click(kQuitButton);
  EXPECT_EQ(vantic->WaitForExit(), 0u);
}

TEST_F(VanticTest, ClosingTheFrameDoesWhatQuitDoes) {
  StartStation(6);
  vantic->CloseWindow();
  EXPECT_EQ(vantic->WaitForExit(), 0u);
}

}  // namespace
}  // namespace e2e
