#pragma once
#include "platform/layout.h"

namespace bridge {

// Control ids of the Vantic window.
enum VanticControl : int {
  kText1 = 1001,
  kText2 = 1002,
  kText4 = 1004,
  kText5 = 1005,
  kText9 = 1009,
  kText11 = 1011,
  kCommand1 = 1101,  // QUIT
  kCommand3 = 1103,  // Get Data
  kCommand4 = 1104,  // Set Rig
  kLabel1 = 1201,
  kLabel2 = 1202,
};

const platform::FormLayout& VanticLayout();

}  // namespace bridge
