#pragma once
// The conversation with the running logger through its automation interface. The link keeps no
// state of its own: the two object references and the exchange variables belong to the window.
#include <cstdint>

#include "platform/automation.h"

namespace feed {

inline constexpr const char* kLoggerProgId = "writelog.document";

// The two programs speak the same calls with small differences of spelling and order.
enum class LinkDialect {
  Vantic,  // "GetEntry" with `radio` by reference; refresh reads frequency, band
  Ostrel,  // "getentry" with an empty value by reference; refresh reads frequency, bearing, band
};

struct LoggerObjects {
  platform::ObjectRef document;  // Vantic's `x`
  platform::ObjectRef entry;     // Vantic's `y`
};

// The window's variables that cross to and from the logger.
struct LoggerExchange {
  std::int16_t mode = 0;
  double rx = 0;
  double Tx = 0;
  std::int16_t split = 0;
  std::int16_t band = 0;
  std::int16_t bearing = 0;  // Ostrel
  std::int16_t radio = 0;    // Vantic: the selector passed to GetEntry
};

class LoggerLink {
 public:
  LoggerLink(LinkDialect dialect, platform::Automation& automation, LoggerObjects& objects,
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

}  // namespace feed
