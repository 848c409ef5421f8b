#pragma once
// The poll loop's host on Windows: the yield is the program's message pump.
#include <cstdint>
#include <string>

#include "platform/loop_host.h"
#include "platform/win/block_file_reader.h"
#include "platform/win/win_form.h"

namespace platform::win {

class WinLoopHost : public LoopHost {
 public:
  // The form's window gets the dialog manager's keys (Tab), and its gate the clicks.
  explicit WinLoopHost(WinForm& form) : form_(form) {}

  // Dispatches every pending message, then runs the clicks that had to wait.
  void Yield() override;
  void Sleep(unsigned milliseconds) override;
  std::uint64_t Milliseconds() override;

  void OpenForReading(const std::string& name) override { file_.Open(name); }
  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    return file_.Read(into, capacity);
  }
  void CloseFile() override { file_.Close(); }
  // The frequency file is the only file the program opens.
  void CloseAllFiles() override { CloseFile(); }

  [[noreturn]] void EndProcess(int exit_code) override;

 private:
  WinForm& form_;
  BlockFileReader file_;
};

}  // namespace platform::win
