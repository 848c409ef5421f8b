// SPDX-License-Identifier: MIT
// Enter and Escape in both programs. No button is the window's default or cancel button, so Escape
// presses nothing and Enter in a box presses nothing; Enter on a focused button presses that one,
// as Space does (and as a form's focused command button takes Enter).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "busy_sides.h"
#include "e2e_station.h"

namespace e2e {
namespace {

struct KeyCase {
  const BusySide* side;
  WORD key;
  const char* key_name;
  bool presses_a_focused_button;
};

class KeyOnAFocusedControl : public StationTest, public testing::WithParamInterface<KeyCase> {
 protected:
  // Presses the key on the control, then Tab: keys are taken in their order, so once the Tab has
  // moved the focus on, the key has done whatever it does. Returns the calls it made.
  std::vector<std::string> KeyOn(const Program& program, int control) {
    EXPECT_TRUE(program.TabTo(control)) << "control " << control;
    const std::size_t mark = JournalSize();
    program.PressKey(GetParam().key);
    program.PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] {
      HWND focus = program.Focus();
      return focus != nullptr && focus != program.Control(control);
    })) << "control "
        << control;
    return CallNames(JournalSince(mark));
  }
};

TEST_P(KeyOnAFocusedControl, PressesOnlyAFocusedButtonAndOnlyWithEnter) {
  const KeyCase& key = GetParam();
  const BusySide& side = *key.side;
  StartStandin();
  auto program = Start(side.exe(), side.caption);
  ASSERT_TRUE(program->WaitForText(side.receive_box, "14074"));
  const std::vector<std::string> none;

  EXPECT_EQ(KeyOn(*program, side.receive_box), none) << "in a box";
  EXPECT_EQ(KeyOn(*program, side.get_data),
            key.presses_a_focused_button ? side.refresh_calls : none)
      << "on Get Data";
  EXPECT_EQ(KeyOn(*program, side.set_rig), key.presses_a_focused_button ? side.set_rig_calls : none)
      << "on Set Rig";

  ASSERT_TRUE(program->TabTo(side.quit));
  program->PressKey(key.key);
  if (!key.presses_a_focused_button) {
    program->PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return program->Focus() != program->Control(side.quit); }));
    EXPECT_TRUE(program->Running()) << "QUIT took " << key.key_name;
    ASSERT_TRUE(program->TabTo(side.quit));
    program->PressKey(VK_SPACE);
  }
  EXPECT_EQ(program->WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachProgramAndKey, KeyOnAFocusedControl,
                         testing::Values(KeyCase{&kBusyVantic, VK_RETURN, "Enter", true},
                                         KeyCase{&kBusyVantic, VK_ESCAPE, "Escape", false},
                                         KeyCase{&kBusyOstrel, VK_RETURN, "Enter", true},
                                         KeyCase{&kBusyOstrel, VK_ESCAPE, "Escape", false}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.side->name) + info.param.key_name;
                         });

}  // namespace
}  // namespace e2e
