// SPDX-License-Identifier: MIT
#include "station/station_window.h"

namespace station {

void StationWindow::OpenWindow() {
  form_.Show();
  PrepareFirstBinding();
}

void StationWindow::RunLoop() {
  feed::PollLoop(host_, *this).Run();  // its freqold starts empty: the first reading is a change
}

void StationWindow::OnClick(int control_id) {
  if (control_id == buttons_.quit) {
    Quit();
  } else if (control_id == buttons_.get_data) {
    GetData();
  } else {
    OnButton(control_id);
  }
}

void StationWindow::GetData() {
  link_.BindLogger();
  link_.RefreshFromLogger();
  ShowLoggerValues();
}

void StationWindow::Quit() {
  host_.CloseAllFiles();
  form_.Close();
  host_.EndProcess(0);
}

}  // namespace station
