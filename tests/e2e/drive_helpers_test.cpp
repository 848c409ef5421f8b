// SPDX-License-Identifier: MIT
// The driving library's own conversions, which every driver relies on to read what it sees.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/drive/journal_lines.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/wine_path.h"

namespace {

TEST(DriveText, Utf8AndUtf16ConvertBothWays) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"", L""},
      {"14074.5", L"14074.5"},
      {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"\xE2\x82\xAC 5", L"\u20AC 5"},
      {"\xF0\x9F\x93\xBB", std::wstring{wchar_t(0xD83D), wchar_t(0xDCFB)}},  // a surrogate pair
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},  // an embedded NUL is text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(drive::Widen(c.utf8), c.utf16);
    EXPECT_EQ(drive::Narrow(c.utf16), c.utf8);
  }
}

TEST(DrivePath, UnixPathsGoThroughTheZDriveUnderWine) {
  ASSERT_TRUE(drive::RunningUnderWine()) << "these tests run under Wine";
  struct Case {
    std::wstring given, host;
  };
  const Case cases[] = {
      {L"/tmp/build/tools/standin/logger_standin.exe",
       L"Z:\\tmp\\build\\tools\\standin\\logger_standin.exe"},
      {L"//server/share/x.exe", L"//server/share/x.exe"},
      {L"C:\\windows\\notepad.exe", L"C:\\windows\\notepad.exe"},
      {L"Z:\\tmp\\x.exe", L"Z:\\tmp\\x.exe"},  // taken once already
      {L"relative/x.exe", L"relative/x.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drive::HostPath(c.given), c.host) << drive::Narrow(c.given);
  }
}

TEST(DriveJournal, PushLinesAreRecognisedAndTheirFrequencyRead) {
  EXPECT_EQ(drive::PushLine("144100.55"),
            "SetLogFrequencyEx(I2 byval 0, R8 byref 144100.55, R8 byref 144100.55, I2 byval 0) "
            "-> BOOL -1");
  struct Case {
    std::string line;
    bool push;
    std::optional<std::string> khz;
  };
  const Case cases[] = {
      {drive::PushLine("2304100"), true, "2304100"},
      {"SetLogFrequencyEx(I2 byval 0, R8 byref 50313, R8 byref 50313, I2 byval 0) -> FAILED The "
       "logger refused SetLogFrequencyEx",
       true, "50313"},
      {"SetLogFrequencyEx(I2 byval 1, R8 byref 7074, R8 byref 7074, I2 byval 0) -> BOOL -1", true,
       std::nullopt},
      {"SetLogFrequencyEx() -> ERROR DISP_E_BADPARAMCOUNT", true, std::nullopt},
      {"getlogfrequency(I2 byref 0, R8 byref 14074, R8 byref 14074, I2 byref 0) -> EMPTY", false,
       std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drive::IsPush(c.line), c.push) << c.line;
    EXPECT_EQ(drive::PushedKhz(c.line), c.khz) << c.line;
  }
}

}  // namespace
