// SPDX-License-Identifier: MIT
#pragma once
// What both windows do alike around the logger link: the start-up steps, Get Data and QUIT. Each
// program adds its own change handler, its Set Rig and what it shows of the logger's values.
#include <functional>

#include "feed/poll_loop.h"
#include "platform/automation.h"
#include "platform/form.h"
#include "platform/loop_host.h"
#include "station/logger_link.h"

namespace station {

class StationWindow : public platform::WindowProgram, public feed::ChangeHandler {
 public:
  // The window's load: the start-up steps, then the poll loop for the rest of the process.
  void Load() {
    StartUp();
    RunLoop();
  }
  // Shows the window, binds the logger and shows what it read; made again from its first call
  // when the operator answers Retry to a busy logger.
  void StartUp() override;
  [[noreturn]] void RunLoop() override;

  // QUIT and Get Data here, every other button in the program's own OnButton.
  void OnClick(int control_id) override;
  // The click as the program's ClickAction makes it, started again from its first step whenever
  // the operator answers Retry to a busy logger.
  std::function<void()> TakeClick(int control_id) final;
  void OnCloseRequest() override { Quit(); }
  bool EndsProgram(int control_id) const override { return control_id == buttons_.quit; }

  void GetData();
  void Quit();

  // The window's state that both programs keep.
  LoggerObjects objects;  // `x` and `y`, the bound logger objects
  LoggerExchange exchange;

 protected:
  // The control ids of the window's QUIT and Get Data buttons.
  struct SharedButtons {
    int quit;
    int get_data;
  };

  StationWindow(const LinkDialect& dialect, SharedButtons buttons, platform::Form& form,
                platform::LoopHost& host, platform::Automation& automation)
      : buttons_(buttons),
        form_(form),
        host_(host),
        link_(dialect, automation, objects, exchange) {}

  virtual void OnButton(int control_id) = 0;
  // What a click will do, read from the window at the click: by default OnClick.
  virtual std::function<void()> ClickAction(int control_id);

  // Runs at start-up just before the first binding.
  virtual void PrepareFirstBinding() {}
  // Writes what the last refresh read from the logger into the display boxes.
  virtual void ShowLoggerValues() = 0;

  SharedButtons buttons_;
  platform::Form& form_;
  platform::LoopHost& host_;
  LoggerLink link_;
};

}  // namespace station
