#pragma once
// What the poll loop needs of the operating system. Each operation throws on failure.
#include <cstddef>
#include <string>

namespace platform {

class LoopHost {
 public:
  virtual ~LoopHost() = default;

  // Processes the pending window events (button clicks run here), then returns.
  virtual void Yield() = 0;
  // Always called with 250.
  virtual void Sleep(unsigned milliseconds) = 0;

  // The frequency file: at most one is open at a time, read sequentially.
  virtual void OpenForReading(const std::string& name) = 0;
  virtual bool AtEndOfFile() = 0;
  virtual char ReadChar() = 0;
  virtual void CloseFile() = 0;
  // Closes the frequency file if it is open; never fails.
  virtual void CloseAllFiles() = 0;

  // Ends the process at once; does not return on Windows.
  virtual void EndProcess(int exit_code) = 0;
};

}  // namespace platform
