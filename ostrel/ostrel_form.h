// SPDX-License-Identifier: MIT
#pragma once
// Ostrel's window: shows each reading and its seven-digit form, shows the logger's bearing, band
// and frequency, and sends a typed azimuth to the logger.
#include <cstdint>
#include <optional>
#include <string>

#include "ostrel/bcd_frame.h"
#include "station/station_window.h"

namespace ostrel {

class OstrelForm : public station::StationWindow {
 public:
  OstrelForm(platform::Form& form, platform::LoopHost& host, platform::Automation& automation,
             platform::ActionRunner& actions);

  void OnChange(const feed::Reading& reading, feed::RetryRule& rule) override;
  // Set Rig reads the azimuth at the click; every other button as the station window has it.
  platform::Click TakeClick(int control_id) override;

  // Sends the azimuth typed, as the entry box held it at the click.
  void SetRig(const std::string& typed);
  void ReSend();

  // The window's own state.
  std::string freq;  // the reading's first 8 characters, then its seven-digit value
  // The reading rounded to 32 bits, in 10 Hz units; none when it does not fit.
  std::optional<std::int32_t> freqlon;
  BcdFrame frame;

 private:
  void OnButton(int control_id) override;
  void ShowLoggerValues() override;
  std::string Text(double value);
};

}  // namespace ostrel
