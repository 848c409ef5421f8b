#pragma once
// Vantic's window: takes each new reading as the transverter's IF, adds the local oscillator of
// the band the logger shows and pushes the sum into the logger.
#include "feed/logger_link.h"
#include "feed/poll_loop.h"
#include "platform/automation.h"
#include "platform/form.h"
#include "platform/loop_host.h"

namespace bridge {

class VanticForm : public platform::FormEvents, public feed::ChangeHandler {
 public:
  VanticForm(platform::Form& form, platform::LoopHost& host, platform::Automation& automation);

  // The start-up steps, then the poll loop for the rest of the process.
  [[noreturn]] void Load();

  void OnClick(int control_id) override;
  void OnCloseRequest() override { Quit(); }
  void OnChange(feed::RetryRule& rule) override;

  void SetRig();
  void GetData();
  void Quit();

  // The window's state.
  feed::FeedState poll;
  feed::LoggerObjects objects;  // x and y
  feed::LoggerExchange exchange;
  double bandf = 0;     // local oscillator of the current band, kHz
  double freqflo2 = 0;  // the IF, kHz
  double freqflo3 = 0;  // the frequency pushed, kHz

 private:
  void ShowLoggerValues();

  platform::Form& form_;
  platform::LoopHost& host_;
  feed::LoggerLink link_;
};

}  // namespace bridge
