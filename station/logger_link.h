// SPDX-License-Identifier: MIT
#pragma once
// The conversation with the running logger through its automation interface. The link keeps no
// state of its own: the two object references and the exchange variables belong to the window.
#include <cstdint>

#include "platform/automation.h"

namespace station {

inline constexpr const char* kLoggerProgId = "writelog.document";

// What the two programs say differently to the logger; every other call they make alike.
struct LinkDialect {
  const char* entry_call;      // the document's call that hands out the entry object
  bool radio_selects_entry;    // its selector: `radio` by reference, else an empty value
  bool refresh_reads_bearing;  // the refresh reads the bearing between frequency and band
};

inline constexpr LinkDialect kVanticDialect{"GetEntry", true, false};
inline constexpr LinkDialect kOstrelDialect{"getentry", false, true};

// The bound logger objects, the window's `x` and `y`.
struct LoggerObjects {
  platform::ObjectRef document;  // `x`: the logger's document object
  platform::ObjectRef entry;     // `y`: the entry object its GetEntry hands out
};

// The window's variables that cross to and from the logger. getlogfrequency fills the first four.
struct LoggerExchange {
  std::int16_t mode = 0;     // read, never used
  double rx = 0;             // the receive frequency, in the logger's unit (kHz); shown in Text5
  double Tx = 0;             // the transmit frequency; read, never shown
  std::int16_t split = 0;    // read, never used
  std::int16_t band = 0;     // the band index (getband); shown in Text4, Vantic's band plan key
  std::int16_t bearing = 0;  // Ostrel: the antenna azimuth in degrees (getantennaazimuth), Text3
  std::int16_t radio = 0;    // Vantic: the selector passed to GetEntry by reference, 1
};

class LoggerLink {
 public:
  LoggerLink(const LinkDialect& dialect, platform::Automation& automation, LoggerObjects& objects,
             LoggerExchange& exchange)
      : dialect_(dialect), automation_(automation), objects_(objects), exchange_(exchange) {}

  void BindLogger();
  void ReadLogFrequency();
  void ReadBand();
  void ReadBearing();
  void PushAzimuth(double azimuth);
  void PushLogFrequency(double& freqflo3);
  void RefreshFromLogger();

 private:
  platform::CallResult CallEntry(const char* name, std::vector<platform::Arg>& args);
  std::int16_t ReadInt16(const char* name);

  LinkDialect dialect_;
  platform::Automation& automation_;
  LoggerObjects& objects_;
  LoggerExchange& exchange_;
};

}  // namespace station
