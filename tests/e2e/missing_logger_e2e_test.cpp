// SPDX-License-Identifier: MIT
// A station without its logger, not installed or installed but not running: each program shows
// its window, says what to do, and ends with 1 when the message is answered. The start-up never
// got to fill a box, and no cycle has read the file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

struct Side {
  const char* name;
  std::wstring (*exe)();
  const wchar_t* caption;
  std::vector<int> boxes;  // the reading's box and those the start-up fills from the logger
};

const Side kVantic{"Vantic",
                   VanticExe,
                   L"Vantic Interface",
                   {vantic::kReadingBox, vantic::kBandBox, vantic::kReceiveBox}};
const Side kOstrel{
    "Ostrel",
    OstrelExe,
    L"Form1",
    {ostrel::kReadingBox, ostrel::kBearingBox, ostrel::kBandBox, ostrel::kReceiveBox}};

struct MissingCase {
  const char* name;
  const Side* side;
  bool installed;  // registered, but not running
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class LoggerMissingAtStart : public StationTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(LoggerMissingAtStart, SaysWhatToDoAndEnds) {
  const Side& side = *GetParam().side;
  const bool installed = GetParam().installed;
  dir.WriteFrequency("1402550");
  MakeLoggerMissing(installed);
  auto program = Start(side.exe(), side.caption);
  auto message = program->WaitForMessageBox();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, MissingLoggerMessage(side.name, installed));
  for (int box : side.boxes) EXPECT_EQ(program->Text(box), "") << "box " << box;
  program->AnswerMessageBox();
  EXPECT_EQ(program->WaitForExit(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachProgramAndWay, LoggerMissingAtStart,
                         testing::Values(MissingCase{"VanticNotInstalled", &kVantic, false},
                                         MissingCase{"VanticNotRunning", &kVantic, true},
                                         MissingCase{"OstrelNotInstalled", &kOstrel, false},
                                         MissingCase{"OstrelNotRunning", &kOstrel, true}),
                         [](const testing::TestParamInfo<MissingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
