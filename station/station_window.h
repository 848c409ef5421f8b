// SPDX-License-Identifier: MIT
#pragma once
// What both windows do alike around the logger link: the start-up steps, Get Data and QUIT. Each
// program adds its own change handler, its Set Rig and what it shows of the logger's values.
#include "feed/poll_loop.h"
#include "platform/actions.h"
#include "platform/automation.h"
#include "platform/form.h"
#include "platform/loop_host.h"
#include "station/logger_link.h"

namespace station {

class StationWindow : public platform::WindowProgram, public feed::ChangeHandler {
 public:
  // The window's load, as platform::StartProgram runs it: the window shown and the first
  // binding's selector set, then the logger bound and read and what it read shown (Get Data's
  // calls), then the poll loop for the rest of the process.
  void OpenWindow() override;
  void StartUpCalls() override { GetData(); }
  [[noreturn]] void RunLoop() override;

  // QUIT and Get Data here, every other button in the program's own OnButton.
  void OnClick(int control_id) override;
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
                platform::LoopHost& host, platform::Automation& automation,
                platform::ActionRunner& actions)
      : buttons_(buttons),
        form_(form),
        host_(host),
        actions_(actions),
        link_(dialect, automation, objects, exchange) {}

  virtual void OnButton(int control_id) = 0;

  // Runs at start-up just before the first binding.
  virtual void PrepareFirstBinding() {}
  // Writes what the last refresh read from the logger into the display boxes.
  virtual void ShowLoggerValues() = 0;

  SharedButtons buttons_;
  platform::Form& form_;
  platform::LoopHost& host_;
  // The action in progress: told what the logger has taken, for the question if it then refuses.
  platform::ActionRunner& actions_;
  LoggerLink link_;
};

}  // namespace station
