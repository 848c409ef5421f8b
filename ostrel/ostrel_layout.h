// SPDX-License-Identifier: MIT
#pragma once
#include "platform/layout.h"

namespace ostrel {

// Control ids of the Ostrel window.
enum OstrelControl : int {
  kReadingBox = 2001,         // Text1
  kSevenDigitBox = 2002,      // Text2
  kBearingBox = 2003,         // Text3
  kBandBox = 2004,            // Text4
  kReceiveBox = 2005,         // Text5
  kAzimuthEntry = 2006,       // Text6
  kAzimuthCaptionBox = 2008,  // Text8
  kFreqCaptionBox = 2009,     // Text9
  kBearingCaptionBox = 2010,  // Text10
  kBandCaptionBox = 2011,     // Text11
  kQuitButton = 2101,         // Command1
  kReSendButton = 2102,       // Command2
  kGetDataButton = 2103,      // Command3
  kSetRigButton = 2104,       // Command4
  kInLabel = 2201,            // Label1
  kOutLabel = 2202,           // Label2
};

const platform::FormLayout& OstrelLayout();

}  // namespace ostrel
