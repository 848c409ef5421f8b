#pragma once
// Ostrel's window: shows each reading and its seven-digit form, shows the logger's bearing, band
// and frequency, and sends a typed azimuth to the logger.
#include <cstdint>
#include <optional>
#include <string>

#include "console/bcd_frame.h"
#include "feed/station_window.h"

namespace console {

class OstrelForm : public feed::StationWindow {
 public:
  OstrelForm(platform::Form& form, platform::LoopHost& host, platform::Automation& automation);

  void OnChange(feed::RetryRule& rule) override;

  void SetRig();
  void ReSend();

  // The window's own state.
  // `freqflo` rounded to 32 bits, 10 Hz units; none when the reading does not fit.
  std::optional<std::int32_t> freqlon;
  BcdFrame frame;

 private:
  void OnButton(int control_id) override;
  void ShowLoggerValues() override;
  std::string Text(double value);
};

}  // namespace console
