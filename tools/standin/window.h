// SPDX-License-Identifier: MIT
#pragma once
// The stand-in's own window: its state and the last calls received, for a
// person watching a demo.
#include <windows.h>

#include "tools/standin/station.h"

namespace standin {

class StandinWindow {
 public:
  // Creates and shows the window; false when it could not be created.
  bool Create(HINSTANCE instance);
  void Refresh(const Station& station);
  void Close() const;  // asynchronous: posts WM_CLOSE
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Layout();

  HWND hwnd_ = nullptr;
  HWND state_ = nullptr;
  HWND label_ = nullptr;
  HWND calls_ = nullptr;
  int dpi_ = 96;
};

}  // namespace standin
