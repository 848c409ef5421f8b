#pragma once
// Ostrel's window: shows each reading and its seven-digit form, shows the logger's bearing, band
// and frequency, and sends a typed azimuth to the logger.
#include <cstdint>
#include <optional>

#include "console/bcd_frame.h"
#include "feed/logger_link.h"
#include "feed/poll_loop.h"
#include "platform/automation.h"
#include "platform/form.h"
#include "platform/loop_host.h"

namespace console {

class OstrelForm : public platform::FormEvents, public feed::ChangeHandler {
 public:
  OstrelForm(platform::Form& form, platform::LoopHost& host, platform::Automation& automation);

  // The start-up steps, then the poll loop for the rest of the process.
  [[noreturn]] void Load();

  void OnClick(int control_id) override;
  void OnCloseRequest() override { Quit(); }
  void OnChange(feed::RetryRule& rule) override;

  void SetRig();
  void GetData();
  void ReSend();
  void Quit();

  // The window's state.
  feed::FeedState poll;
  feed::LoggerObjects objects;
  feed::LoggerExchange exchange;
  std::optional<std::int32_t> freqlon;  // none when the reading does not fit 32 bits
  BcdFrame frame;

 private:
  void ShowLoggerValues();
  std::string Text(double value);

  platform::Form& form_;
  platform::LoopHost& host_;
  feed::LoggerLink link_;
};

}  // namespace console
