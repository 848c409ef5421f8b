// SPDX-License-Identifier: MIT
#pragma once
#include "platform/layout.h"

namespace vantic {

// Control ids of the Vantic window.
enum VanticControl : int {
  kReadingBox = 1001,      // Text1
  kPushedBox = 1002,       // Text2
  kBandBox = 1004,         // Text4
  kReceiveBox = 1005,      // Text5
  kFreqCaptionBox = 1009,  // Text9
  kBandCaptionBox = 1011,  // Text11
  kQuitButton = 1101,      // Command1
  kGetDataButton = 1103,   // Command3
  kSetRigButton = 1104,    // Command4
  kInLabel = 1201,         // Label1
  kOutLabel = 1202,        // Label2
};

const platform::FormLayout& VanticLayout();

}  // namespace vantic
