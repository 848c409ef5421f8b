// SPDX-License-Identifier: MIT
// Plays a short session at the station: the logger stand-in, Vantic and Ostrel in one folder,
// a few readings on a few bands, an azimuth typed into Ostrel. Prints what the logger received.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ostrel/ostrel_layout.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/program.h"
#include "tools/drive/scratch_dir.h"
#include "tools/drive/standin_client.h"
#include "tools/drive/wait_until.h"
#include "vantic/vantic_layout.h"

namespace {

using drive::Program;
using drive::StandinClient;
using drive::WaitUntil;

struct Reading {
  short band;
  const char* text;
};

// The frequency of the first push journalled after the first `seen` lines, which then counts
// it as seen too.
std::string NewPush(StandinClient& standin, std::size_t& seen) {
  std::string pushed;
  WaitUntil([&] {
    const std::vector<std::string> journal = standin.Journal();
    for (std::size_t i = seen; i < journal.size(); ++i) {
      if (std::optional<std::string> khz = drive::PushedKhz(journal[i])) {
        pushed = *khz;
        seen = i + 1;
        return true;
      }
    }
    return false;
  });
  return pushed;
}

// The space between the windows, and around them, in the screenshot.
constexpr int kGap = 12;

RECT Frame(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

// Moves a window, frame and all, to the given top left corner.
void Place(HWND window, int x, int y) {
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Vantic and Ostrel side by side, the logger's stand-in below them. Returns the size the three
// take from the desktop's top left corner, with a gap round them: what the screenshot shows.
SIZE Arrange(HWND vantic, HWND ostrel, HWND standin) {
  Place(vantic, kGap, kGap);
  Place(ostrel, Frame(vantic).right + kGap, kGap);
  Place(standin, kGap, std::max(Frame(vantic).bottom, Frame(ostrel).bottom) + kGap);
  LONG right = 0, bottom = 0;
  for (HWND window : {vantic, ostrel, standin}) {
    right = std::max(right, Frame(window).right);
    bottom = std::max(bottom, Frame(window).bottom);
  }
  return {right + kGap, bottom + kGap};
}

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 5) {
    std::fprintf(stderr, "usage: demo_driver STANDIN VANTIC OSTREL SCREENSHOT-DONE-FILE\n");
    return 2;
  }
  CoInitialize(nullptr);
  int status = 0;
  try {
    drive::ScratchDir folder;
    StandinClient standin(argv[1], L"--band 6 --rx 14074");
    Program vantic(argv[2], folder.path(), L"Vantic Interface");
    if (!vantic.WaitForWindow()) throw std::runtime_error("Vantic did not show its window");
    HWND standin_window = drive::FindProcessWindow(standin.ProcessId());

    std::printf("Vantic pushes, as the logger received them:\n");
    const Reading readings[] = {{6, "2810000\r\n"},
                                {1, "2810055\r\n"},
                                {0, "2805000\r\n"},
                                {9, "2700000\r\n"},
                                {3, "2699999\r\n"}};
    std::size_t seen = standin.Journal().size();
    for (const Reading& r : readings) {
      standin.Set(L"band", r.band);
      folder.WriteFrequency(r.text);
      std::string pushed = NewPush(standin, seen);
      vantic.WaitForText(vantic::kPushedBox, pushed);
      std::printf("  band %2d  reading %-8s  pushed %s kHz   (In \"%s\", Out \"%s\")\n", r.band,
                  WithoutLineEnd(r.text).c_str(), pushed.c_str(),
                  vantic.Text(vantic::kReadingBox).c_str(),
                  vantic.Text(vantic::kPushedBox).c_str());
    }

    Program ostrel(argv[3], folder.path(), L"Form1");
    if (!ostrel.WaitForWindow()) throw std::runtime_error("Ostrel did not show its window");
    const SIZE shown = Arrange(vantic.window(), ostrel.window(), standin_window);
    ostrel.WaitForText(ostrel::kReadingBox, "2699999");
    ostrel.SetText(ostrel::kAzimuthEntry, "270");
    std::size_t before = standin.Journal().size();
    ostrel.Click(ostrel::kSetRigButton);
    std::string received;
    WaitUntil([&] {
      std::vector<std::string> journal = standin.Journal();
      for (std::size_t i = before; i < journal.size(); ++i) {
        if (journal[i].rfind("SetAntennaAzimuth(", 0) == 0) received = journal[i];
      }
      return !received.empty();
    });
    ostrel.WaitForText(ostrel::kBearingBox, "270");
    std::printf("Ostrel: In \"%s\", Out \"%s\"; azimuth 270 typed, Set Rig clicked\n",
                ostrel.Text(ostrel::kReadingBox).c_str(),
                ostrel.Text(ostrel::kSevenDigitBox).c_str());
    std::printf("  the logger received: %s\n  bearing shown: %s\n", received.c_str(),
                ostrel.Text(ostrel::kBearingBox).c_str());

    // ./run demo takes the screenshot of this much of the desktop when it reads this line.
    std::printf("ready for the screenshot of %ldx%ld\n", shown.cx, shown.cy);
    std::fflush(stdout);
    WaitUntil([&] { return GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES; },
              std::chrono::seconds(60));

    ostrel.Click(ostrel::kQuitButton);
    vantic.Click(vantic::kQuitButton);
    auto ostrel_exit = ostrel.WaitForExit();
    auto vantic_exit = vantic.WaitForExit();
    std::printf("QUIT: Vantic ended with %lu, Ostrel with %lu\n",
                vantic_exit ? *vantic_exit : 999UL, ostrel_exit ? *ostrel_exit : 999UL);
    standin.Quit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo failed: %s\n", e.what());
    status = 1;
  }
  CoUninitialize();
  return status;
}
