// SPDX-License-Identifier: MIT
#pragma once
// The poll loop's host on Windows: the yield is the program's message pump.
#include <cstdint>
#include <string>

#include "platform/loop_host.h"
#include "platform/win/loop/answering_sleep.h"
#include "platform/win/files/block_file_reader.h"
#include "platform/win/files/legacy_file_view.h"
#include "platform/win/window/win_form.h"

namespace platform::win {

class WinLoopHost : public LoopHost {
 public:
  // The form's window gets the dialog manager's keys (Tab), and its gate the clicks.
  explicit WinLoopHost(WinForm& form) : form_(form) {}

  // Dispatches every pending message, then runs the clicks that had to wait.
  void Yield() override;
  // Answers other programs meanwhile (answering_sleep.h); clicks and keys wait for the yield.
  void Sleep(unsigned milliseconds) override { sleep_.SleepFor(milliseconds); }
  std::uint64_t Milliseconds() override;

  // The file a legacy program in the same folder would write: in a virtualized folder, its own
  // file or its VirtualStore copy, whichever was written last.
  void OpenForReading(const std::string& name) override { file_.Open(view_.PathFor(name)); }
  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    return file_.Read(into, capacity);
  }
  void CloseFile() override { file_.Close(); }
  // The frequency file is the only file the program opens.
  void CloseAllFiles() override { CloseFile(); }

  [[noreturn]] void EndProcess(int exit_code) override;

 private:
  WinForm& form_;
  LegacyFileView view_ = LegacyFileView::OfWorkingDirectory();
  BlockFileReader file_;
  AnsweringSleep sleep_;
};

}  // namespace platform::win
