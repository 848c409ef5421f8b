// SPDX-License-Identifier: MIT
// Ostrel as an operator meets it: the real program beside the logger stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

using ostrel::kAzimuthEntry;
using ostrel::kBandBox;
using ostrel::kBearingBox;
using ostrel::kGetDataButton;
using ostrel::kQuitButton;
using ostrel::kReadingBox;
using ostrel::kReceiveBox;
using ostrel::kReSendButton;
using ostrel::kSetRigButton;
using ostrel::kSevenDigitBox;

// What the stand-in journals for each of Ostrel's calls.
const std::string kBind = "getentry(VARIANT byref EMPTY) -> DISPATCH";
// Builds the journal line from the values Ostrel passes in, not from those it gets back. All four
// arguments go by reference, so a new value in the logger turns up in the journal one call late.
// The frequency appears twice because both R8 arguments carry the same number in these tests.
std::string LogFrequency(int mode, const std::string& rx, int split) {
  return "getlogfrequency(I2 byref " + std::to_string(mode) + ", R8 byref " + rx + ", R8 byref " +
         rx + ", I2 byref " + std::to_string(split) + ") -> EMPTY";
}
// The bearing is the call's return value, so unlike a frequency it appears in the journal as soon
// as the logger reports it.
std::string Bearing(int bearing) { return "getantennaazimuth() -> I2 " + std::to_string(bearing); }
std::string Band(int band) { return "getband() -> I2 " + std::to_string(band); }
std::string Azimuth(const std::string& sent) {
  return "SetAntennaAzimuth(R8 byval " + sent + ") -> EMPTY";
}

// Tests follow one pattern: start the station, note the journal's length, act on the window or the
// file, then compare the boxes and the calls made since. Boxes are overwritten with a marker first
// wherever the expected text could equal the old one.
class OstrelTest : public StationTest {
 protected:
  // Starts the stand-in (band 6, 14074) and Ostrel beside it, and waits for the start-up reads.
  void StartStation() {
    StartStandin();
    ostrel = StartOstrel();
    // Only the receive box is waited for. The other two are read once, so they must be filled by
    // the time it shows 14074.
    ASSERT_TRUE(ostrel->WaitForText(kReceiveBox, "14074")) << ostrel->Text(kReceiveBox);
    ASSERT_EQ(ostrel->Text(kBandBox), "6");
    ASSERT_EQ(ostrel->Text(kBearingBox), "0");
  }

  // Marks both reading boxes, writes a reading and waits until "In" is rewritten; returns what
  // the two boxes then show, "In|Out".
  std::string Feed(const std::string& reading) {
    // The markers go in before the file is written; put in later, they could wipe out the answer.
    // They also make a repeated result visible, as when "1402550" with another line end shows the
    // same digits again.
    ostrel->SetText(kReadingBox, kMarker);
    ostrel->SetText(kSevenDigitBox, kMarker);
    dir.WriteFrequency(reading);
    // The result is not checked here: after a timeout the marker is still in the returned text,
    // and the caller's comparison fails with it.
    WaitUntil([&] { return ostrel->Text(kReadingBox) != kMarker; });
    return ostrel->Text(kReadingBox) + "|" + ostrel->Text(kSevenDigitBox);
  }

  // Types into the azimuth entry, clicks Set Rig and returns the azimuth call it made.
  std::string SetRig(const std::string& typed) {
    ostrel->SetText(kAzimuthEntry, typed);
    // The read-back may equal what the box already shows, for instance 0 sent while the bearing is
    // 0, so only the marker proves that the box was written again.
    ostrel->SetText(kBearingBox, kMarker);
    std::size_t mark = JournalSize();
    ostrel->Click(kSetRigButton);
    std::string sent = WaitForCall("SetAntennaAzimuth(", mark);
    // Waiting for the bearing read back after the push lets callers check that box straight away.
    EXPECT_TRUE(WaitUntil([&] { return ostrel->Text(kBearingBox) != kMarker; }));
    return sent;
  }

  std::unique_ptr<Program> ostrel;
};

struct ReadingCase {
  const char* file;
  const char* shown;  // "In|Out"
};

TEST_F(OstrelTest, EachReadingShowsAsParsedAndInItsSevenDigitForm) {
  StartStation();
  // Each row's text differs from the one before, since an unchanged file is no new reading. Below
  // 1000000 "Out" gets a single 0 in front, whatever the length: 180000 becomes 0180000, but 99999
  // only 099999. Longer numbers keep their first seven digits. Of nine digits "In" loses the last,
  // so 144250000 shows as 14425000 and then 1442500.
  const ReadingCase cases[] = {
      {"1402550\r\n", "1402550|1402550"},
      {"1402550\n", "1402550|1402550"},  // the same reading with another line end: written again
      {"01402550", "1402550|1402550"},
      {"180000", "180000|0180000"},
      {"999999", "999999|0999999"},
      {"1000000", "1000000|1000000"},
      {"99999", "99999|099999"},
      {"14425000", "14425000|1442500"},
      {"144250000", "14425000|1442500"},
      {"abc", "0|00"},
      {"1E999", "0|00"},
      {"1E10", "10000000000|"},          // beyond 32 bits: "Out" left empty
      {"180000\r\n", "180000|0180000"},  // and the loop goes on reading
  };
  for (const ReadingCase& c : cases) {
    EXPECT_EQ(Feed(c.file), c.shown) << "reading \"" << c.file << "\"";
  }
  // The four are the start-up's own: getentry, getlogfrequency, getantennaazimuth and getband.
  EXPECT_EQ(CountCalls(""), 4) << "the readings made logger calls:\n" << Dump(standin->Journal());
}

struct AzimuthCase {
  const char* typed;
  const char* sent;
  const char* bearing;  // as the stand-in reports it afterwards
};

TEST_F(OstrelTest, SetRigSendsTheNumberAtTheFrontOfTheEntry) {
  StartStation();
  // The number is taken from the front and the rest ignored, so "270x" sends 270 and "north" sends
  // 0. No range is applied: -10 and 400 go out as typed. 12.5 is sent whole as a double, but the
  // bearing comes back as a 16-bit integer, here 13.
  const AzimuthCase cases[] = {
      {"", "0", "0"},        {"90", "90", "90"},    {"12.5", "12.5", "13"}, {"270x", "270", "270"},
      {"-10", "-10", "-10"}, {"400", "400", "400"}, {"  45", "45", "45"},   {"north", "0", "0"},
  };
  for (const AzimuthCase& c : cases) {
    EXPECT_EQ(SetRig(c.typed), Azimuth(c.sent)) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(ostrel->Text(kBearingBox), c.bearing) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(ostrel->Text(kAzimuthEntry), c.typed) << "the entry keeps what was typed";
  }
}

TEST_F(OstrelTest, AzimuthTooLargeForADoubleIsToldAndNothingIsSent) {
  StartStation();
  // Set after the start-up showed 0, so that reading the bearing after the failed press would put
  // 77 in the box.
  standin->Set(L"bearing", short{77});
  ostrel->SetText(kAzimuthEntry, "1E999");
  std::size_t mark = JournalSize();
  ostrel->Click(kSetRigButton);
  auto message = ostrel->WaitForMessageBox();
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("1E999"), std::string::npos) << *message;
  ostrel->AnswerMessageBox();
  // The program goes on: the next reading is shown.
  EXPECT_EQ(Feed("1402550"), "1402550|1402550");
  // The press gets through its first reads and stops before the push, so neither SetAntennaAzimuth
  // nor the read-back follows. The reading fed afterwards adds no call.
  EXPECT_EQ(JournalSince(mark),
            (std::vector<std::string>{kBind, LogFrequency(0, "14074", 0), Band(6)}))
      << Dump(JournalSince(mark));
  EXPECT_EQ(ostrel->Text(kBearingBox), "0");
  EXPECT_EQ(ostrel->Text(kAzimuthEntry), "1E999");
  EXPECT_TRUE(ostrel->Running());
}

TEST_F(OstrelTest, StartUpAndSetRigCallsInOrderWithTheirKindsAndPassing) {
  StartStation();
  // Changed after start-up, these show the lag in the journal: Set Rig's first getlogfrequency
  // still passes mode 0 and split 0, and the one after the push passes 3 and 1.
  standin->Set(L"mode", 3);
  standin->Set(L"split", 1);
  SetRig("90");
  ASSERT_EQ(ostrel->Text(kBearingBox), "90");
  const std::vector<std::string> expected = {
      // start-up
      kBind,
      LogFrequency(0, "0", 0),
      Bearing(0),
      Band(6),
      // Set Rig: the bearing only after the write
      kBind,
      LogFrequency(0, "14074", 0),
      Band(6),
      Azimuth("90"),
      LogFrequency(3, "14074", 1),
      Bearing(90),
      Band(6),
  };
  EXPECT_EQ(standin->Journal(), expected) << Dump(standin->Journal());
  EXPECT_EQ(ostrel->Text(kBandBox), "6");
  EXPECT_EQ(ostrel->Text(kReceiveBox), "14074");
}

TEST_F(OstrelTest, GetDataCallsInOrderAndShowsWhatTheLoggerHolds) {
  StartStation();
  standin->Set(L"bearing", short{200});
  standin->Set(L"band", short{9});
  standin->Set(L"rx", 10368100.25);
  std::size_t mark = JournalSize();
  ostrel->Click(kGetDataButton);
  ASSERT_TRUE(ostrel->WaitForText(kReceiveBox, "10368100.25")) << ostrel->Text(kReceiveBox);
  // The frequency passed in is still 14074, from the start-up; 10368100.25 comes back through the
  // reference and is seen only in the box.
  const std::vector<std::string> expected = {kBind, LogFrequency(0, "14074", 0), Bearing(200),
                                             Band(9)};
  EXPECT_EQ(JournalSince(mark), expected) << Dump(JournalSince(mark));
  EXPECT_EQ(ostrel->Text(kBearingBox), "200");
  EXPECT_EQ(ostrel->Text(kBandBox), "9");
}

TEST_F(OstrelTest, EveryBindingPassesAFreshEmptySelector) {
  StartStandin();
  // Set before Ostrel starts, which is why StartStation is not used: the start-up's binding must
  // meet the write-back too.
  standin->WriteBack(L"GetEntry", 1, short{5});  // the logger writes into the selector each time
  ostrel = StartOstrel();
  ASSERT_TRUE(ostrel->WaitForText(kReceiveBox, "14074"));
  ostrel->Click(kGetDataButton);
  SetRig("10");
  // One binding each for the start-up, Get Data and Set Rig. The second count takes only those
  // with an empty selector, so equal counts mean that the 5 written back was never passed on.
  EXPECT_EQ(CountCalls("getentry("), 3) << Dump(standin->Journal());
  EXPECT_EQ(CountCalls(kBind), 3) << Dump(standin->Journal());
}

// A reading asks the logger nothing: a band changed there shows at the next Get Data.
TEST_F(OstrelTest, ABandChangedInTheLoggerShowsAtTheNextClick) {
  StartStation();
  standin->Set(L"band", short{9});
  std::size_t mark = JournalSize();
  EXPECT_EQ(Feed("1402550"), "1402550|1402550");
  WaitForReads(*ostrel, 3);
  EXPECT_EQ(JournalSince(mark), std::vector<std::string>{}) << Dump(JournalSince(mark));
  EXPECT_EQ(ostrel->Text(kBandBox), "6");
  ostrel->Click(kGetDataButton);
  EXPECT_TRUE(ostrel->WaitForText(kBandBox, "9"));
}

TEST_F(OstrelTest, ReSendChangesNothingVisibleAndCallsNoOne) {
  StartStation();
  ASSERT_EQ(Feed("1402550"), "1402550|1402550");
  std::size_t mark = JournalSize();
  ostrel->Click(kReSendButton);
  ostrel->Click(kGetDataButton);  // handled after ReSend: once it is done, so is ReSend
  ASSERT_FALSE(WaitForCall("getband", mark).empty());
  // Four calls are exactly one Get Data; a fifth would have to come from ReSend.
  EXPECT_EQ(JournalSince(mark).size(), 4u) << Dump(JournalSince(mark));
  EXPECT_EQ(ostrel->Text(kReadingBox), "1402550");
  EXPECT_EQ(ostrel->Text(kSevenDigitBox), "1402550");
  EXPECT_TRUE(ostrel->Running());
}

TEST_F(OstrelTest, ClickDuringASlowPushWaitsForTheNextYield) {
  StartStation();
  standin->Delay(L"SetAntennaAzimuth", 1500);
  ostrel->SetText(kAzimuthEntry, "90");
  std::size_t mark = JournalSize();
  ostrel->Click(kSetRigButton);
  // The first getband belongs to Set Rig's reads before the push, so once it is journaled the slow
  // call is next and the second click lands during it.
  ASSERT_FALSE(WaitForCall("getband", mark).empty());
  ostrel->Click(kGetDataButton);  // arrives while the logger takes its time over the push
  // The third getband ends Get Data; the first two are Set Rig's, before and after the push.
  ASSERT_FALSE(WaitForCall("getband", mark, 3).empty()) << Dump(JournalSince(mark));
  // The first seven calls are Set Rig's and the last four Get Data's. A click handled inside the
  // push would bring the second getentry forward.
  const std::vector<std::string> expected = {
      "getentry",        "getlogfrequency",   "getband", "SetAntennaAzimuth",
      "getlogfrequency", "getantennaazimuth", "getband", "getentry",
      "getlogfrequency", "getantennaazimuth", "getband"};
  EXPECT_EQ(CallNames(JournalSince(mark)), expected) << Dump(JournalSince(mark));
}

TEST_F(OstrelTest, LoggerClosedWhileRunningReadingsStillShowThenGetDataReportsAndEnds) {
  StartStation();
  StopStandin();
  // Readings need no logger, so both boxes keep following the file after it has gone.
  EXPECT_EQ(Feed("1402550\r\n"), "1402550|1402550");
  EXPECT_EQ(Feed("180000\r\n"), "180000|0180000");
  EXPECT_EQ(ostrel->Text(kReceiveBox), "14074");  // the old values stay
  ostrel->Click(kGetDataButton);
  auto message = ostrel->WaitForMessageBox();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, MissingLoggerMessage("Ostrel", true));
  ostrel->AnswerMessageBox();
  EXPECT_EQ(ostrel->WaitForExit(), 1u);
}

TEST_F(OstrelTest, LoggerRestartedIsFoundByTheNextPress) {
  StartStation();
  StopStandin();
  StartStandin(L"--band 7 --rx 7074");
  EXPECT_EQ(ostrel->Text(kBandBox), "6");  // nothing refreshes the displays by itself
  EXPECT_EQ(SetRig("30"), Azimuth("30"));
  EXPECT_EQ(ostrel->Text(kBearingBox), "30");
  EXPECT_TRUE(ostrel->WaitForText(kBandBox, "7"));
  EXPECT_EQ(ostrel->Text(kReceiveBox), "7074");
}

TEST_F(OstrelTest, QuitEndsTheProgram) {
  StartStation();
  ostrel->Click(kQuitButton);
  EXPECT_EQ(ostrel->WaitForExit(), 0u);
}

TEST_F(OstrelTest, ClosingTheFrameDoesWhatQuitDoes) {
  StartStation();
  ostrel->CloseWindow();
  EXPECT_EQ(ostrel->WaitForExit(), 0u);
}

TEST_F(OstrelTest, BothProgramsShareTheFileAndTheLogger) {
  StartStation();
  auto vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(vantic::kBandBox, "6"));
  // Taken after Vantic has shown the band, so the push found below is the one caused by the
  // reading.
  std::size_t mark = JournalSize();
  dir.WriteFrequency("2810000\r\n");
  // 2810000 stands for 28100 kHz. On band 6 Vantic turns 28000 into 2304000, so the extra 100
  // gives 2304100.
  EXPECT_EQ(WaitForCall(kPushPrefix, mark), PushLine("2304100"));
  // The two programs show the same reading differently: Vantic puts a blank in front of a positive
  // number, Ostrel does not.
  EXPECT_TRUE(vantic->WaitForText(vantic::kReadingBox, " 2810000"));
  EXPECT_TRUE(ostrel->WaitForText(kReadingBox, "2810000"));
  EXPECT_EQ(ostrel->Text(kSevenDigitBox), "2810000");
  // Ostrel reads back what Vantic pushed, and sends its azimuth to the same logger.
  ostrel->Click(kGetDataButton);
  EXPECT_TRUE(ostrel->WaitForText(kReceiveBox, "2304100")) << ostrel->Text(kReceiveBox);
  EXPECT_EQ(SetRig("45"), Azimuth("45"));
  EXPECT_EQ(ostrel->Text(kBearingBox), "45");
  vantic->Click(vantic::kQuitButton);
  ostrel->Click(kQuitButton);
  EXPECT_EQ(vantic->WaitForExit(), 0u);
  EXPECT_EQ(ostrel->WaitForExit(), 0u);
}

}  // namespace
}  // namespace e2e
