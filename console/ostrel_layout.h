#pragma once
#include "platform/layout.h"

namespace console {

// Control ids of the Ostrel window.
enum OstrelControl : int {
  kText1 = 2001,
  kText2 = 2002,
  kText3 = 2003,
  kText4 = 2004,
  kText5 = 2005,
  kText6 = 2006,  // the azimuth entry
  kText8 = 2008,
  kText9 = 2009,
  kText10 = 2010,
  kText11 = 2011,
  kCommand1 = 2101,  // QUIT
  kCommand2 = 2102,  // ReSend
  kCommand3 = 2103,  // Get Data
  kCommand4 = 2104,  // Set Rig
  kLabel1 = 2201,
  kLabel2 = 2202,
};

const platform::FormLayout& OstrelLayout();

}  // namespace console
