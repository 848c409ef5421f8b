// SPDX-License-Identifier: MIT
// A fractional reading where the user's decimal separator is a comma: Ostrel's In box shows the
// reading's text read back with the point alone as separator, so the fraction goes; Vantic's keeps
// its point.
#include <gtest/gtest.h>

#include <string>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

struct FractionCase {
  const char* file;
  const char* in;
  const char* out;  // Ostrel's seven-digit form, Vantic's push
};

class DecimalCommaTest : public StationTest {
 protected:
  ScopedUserSetting comma{L"Control Panel\\International", L"sDecimal", std::wstring(L",")};
};

TEST_F(DecimalCommaTest, OstrelsInBoxDropsTheFractionOfAReading) {
  StartStandin();
  auto ostrel = StartOstrel();
  ASSERT_TRUE(ostrel->WaitForText(ostrel::kReceiveBox, "14074"));
  // "281000,5" read back stops at the comma; the seven-digit form rounds half to even.
  const FractionCase cases[] = {
      {"281000.5\r\n", "281000", "0281000"},
      {"281001.5\r\n", "281001", "0281002"},
      {"1402.755", "1402", "01403"},
      {"2810000.5\r\n", "2810000", "2810000"},  // the cut to 8 characters leaves "2810000."
  };
  for (const FractionCase& row : cases) {
    ostrel->SetText(ostrel::kReadingBox, kMarker);
    dir.WriteFrequency(row.file);
    EXPECT_TRUE(ostrel->WaitForText(ostrel::kReadingBox, row.in))
        << row.file << ": " << ostrel->Text(ostrel::kReadingBox);
    EXPECT_EQ(ostrel->Text(ostrel::kSevenDigitBox), row.out) << row.file;
  }
}

TEST_F(DecimalCommaTest, VanticsInBoxKeepsThePointOfAReading) {
  StartStandin();
  auto vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(vantic::kBandBox, "6"));
  // Each IF is below 27 000 kHz, so each pushes the default 28 100 on band 6.
  const FractionCase cases[] = {
      {"281000.5\r\n", " 281000.5", "2304100"},
      {"-2810.25", "-2810.25", "2304100"},
      {"1402.755", " 1402.755", "2304100"},
  };
  for (const FractionCase& row : cases) {
    vantic->SetText(vantic::kPushedBox, kMarker);
    const std::size_t mark = JournalSize();
    dir.WriteFrequency(row.file);
    EXPECT_EQ(WaitForCall(kPushPrefix, mark), PushLine(row.out)) << row.file;
    EXPECT_TRUE(vantic->WaitForText(vantic::kPushedBox, row.out)) << row.file;
    EXPECT_EQ(vantic->Text(vantic::kReadingBox), row.in) << row.file;
  }
}

}  // namespace
}  // namespace e2e
