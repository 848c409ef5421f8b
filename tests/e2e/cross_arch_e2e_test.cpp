// SPDX-License-Identifier: MIT
// A 32-bit program beside a 64-bit logger, and the reverse: this build's programs against the
// stand-in built for the other architecture. Both builds run it, so both pairs are covered.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "tools/drive/wine_path.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

// The machine a Windows executable is built for, from its PE header (0 when unreadable).
unsigned MachineOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char dos[0x40] = {};
  if (!file.read(dos, sizeof dos)) return 0;
  std::uint32_t pe_offset = 0;
  std::memcpy(&pe_offset, dos + 0x3C, sizeof pe_offset);
  char signature_and_machine[6] = {};
  file.seekg(pe_offset);
  if (!file.read(signature_and_machine, sizeof signature_and_machine)) return 0;
  if (std::string(signature_and_machine, 4) != std::string("PE\0\0", 4)) return 0;
  return static_cast<unsigned char>(signature_and_machine[4]) |
         static_cast<unsigned char>(signature_and_machine[5]) << 8;
}

class CrossArchitectureTest : public StationTest {
 protected:
  void SetUp() override {
    const std::string peer = PEER_STANDIN_EXE;
    ASSERT_FALSE(peer.empty()) << "configure the Windows build with -DSTATION_PEER_STANDIN=<the "
                                  "other architecture's logger_standin.exe> (./run does)";
    const unsigned own = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    const unsigned other = MachineOf(peer);
    ASSERT_NE(other, 0u) << peer << " is not a Windows executable";
    ASSERT_NE(other, own) << peer << " is built for this test's own architecture";
    standin = std::make_unique<StandinClient>(drive::HostPath(Widen(peer)), L"--band 6 --rx 14074");
  }
};

TEST_F(CrossArchitectureTest, VanticSetsTheFrequencyOfALoggerOfTheOtherArchitecture) {
  std::unique_ptr<Program> vantic = StartVantic();
  ASSERT_TRUE(vantic->WaitForText(vantic::kBandBox, "6"));
  std::size_t mark = JournalSize();
  dir.WriteFrequency("2810000\r\n");
  EXPECT_EQ(WaitForCall(kPushPrefix, mark), PushLine("2304100")) << Dump(JournalSince(mark));
  EXPECT_TRUE(vantic->WaitForText(vantic::kReceiveBox, "2304100"));
}

TEST_F(CrossArchitectureTest, OstrelSendsTheAzimuthToALoggerOfTheOtherArchitecture) {
  std::unique_ptr<Program> ostrel = StartOstrel();
  ASSERT_TRUE(ostrel->WaitForText(ostrel::kReceiveBox, "14074"));
  ostrel->SetText(ostrel::kAzimuthEntry, "135");
  std::size_t mark = JournalSize();
  ostrel->Click(ostrel::kSetRigButton);
  EXPECT_EQ(WaitForCall("SetAntennaAzimuth(", mark), "SetAntennaAzimuth(R8 byval 135) -> EMPTY")
      << Dump(JournalSince(mark));
  EXPECT_TRUE(ostrel->WaitForText(ostrel::kBearingBox, "135"));
}

}  // namespace
}  // namespace e2e
