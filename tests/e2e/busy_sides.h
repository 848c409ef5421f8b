// SPDX-License-Identifier: MIT
#pragma once
// Each program as the busy-logger tests meet it: its window, its buttons and boxes, and what it
// calls in each sequence, by name as sent.
#include <string>
#include <vector>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {

struct BusySide {
  const char* name;
  std::wstring (*exe)();
  const wchar_t* caption;
  int quit, get_data, set_rig, receive_box, set_rig_box;
  std::string set_rig_shows;               // the Set Rig box after Set Rig against the stand-in
  std::vector<std::string> refresh_calls;  // start-up and Get Data
  std::vector<std::string> set_rig_calls;
};

inline const BusySide kBusyVantic{
    "Vantic",
    VanticExe,
    L"Vantic Interface",
    vantic::kQuitButton,
    vantic::kGetDataButton,
    vantic::kSetRigButton,
    vantic::kReceiveBox,
    vantic::kPushedBox,
    "2304100",
    {"GetEntry", "getlogfrequency", "getband"},
    {"GetEntry", "getlogfrequency", "getband", "SetLogFrequencyEx", "getlogfrequency", "getband"}};
inline const BusySide kBusyOstrel{"Ostrel",
                                  OstrelExe,
                                  L"Form1",
                                  ostrel::kQuitButton,
                                  ostrel::kGetDataButton,
                                  ostrel::kSetRigButton,
                                  ostrel::kReceiveBox,
                                  ostrel::kBearingBox,
                                  "135",
                                  {"getentry", "getlogfrequency", "getantennaazimuth", "getband"},
                                  {"getentry", "getlogfrequency", "getband", "SetAntennaAzimuth",
                                   "getlogfrequency", "getantennaazimuth", "getband"}};

}  // namespace e2e
