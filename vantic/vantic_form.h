// SPDX-License-Identifier: MIT
#pragma once
// Vantic's window: takes each new reading as the transverter's IF, adds the local oscillator of
// the band the logger shows and pushes the sum into the logger.
#include "station/station_window.h"

namespace vantic {

class VanticForm : public station::StationWindow {
 public:
  VanticForm(platform::Form& form, platform::LoopHost& host, platform::Automation& automation,
             platform::ActionRunner& actions);

  void OnChange(const feed::Reading& reading, feed::RetryRule& rule) override;

  void SetRig();

  // The window's own state.
  double freqflo = 0;  // the reading of the last change, 10 Hz units; 0 before the first
  // The oscillator: the local oscillator of the band the logger showed last, kHz; a band the
  // plan does not know keeps the one before.
  double bandf = 0;
  double freqflo2 = 0;  // the IF: the reading as the transverter's intermediate frequency, kHz
  double freqflo3 = 0;  // the push: oscillator plus IF, the frequency set in the logger, kHz

 private:
  void OnButton(int control_id) override;
  void PrepareFirstBinding() override { exchange.radio = 1; }
  void ShowLoggerValues() override;
};

}  // namespace vantic
