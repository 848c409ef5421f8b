// SPDX-License-Identifier: MIT
#pragma once
// What the poll loop needs of the operating system. Each operation throws on failure.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class LoopHost {
 public:
  virtual ~LoopHost() = default;

  // Processes the pending window events (button clicks run here), then returns.
  virtual void Yield() = 0;
  // Returns once that long has passed, having run no handler: clicks, keys and the close box wait
  // for the next Yield. Meanwhile the window still answers other programs (a screen reader's
  // questions, messages sent to it) and repaints itself. The poll loop sleeps its cycle's pause
  // here (250 ms, feed::kCycleSleepMs), once a cycle and in every retry wait.
  virtual void Sleep(unsigned milliseconds) = 0;
  // A clock that only goes forward, in milliseconds from any start; never fails.
  virtual std::uint64_t Milliseconds() = 0;

  // The frequency file: at most one is open at a time, read sequentially.
  virtual void OpenForReading(const std::string& name) = 0;
  // Copies the next characters of the file into `into`, at most `capacity` of them (never asked
  // for 0), and returns how many; 0 only at the end of the file. A read that fails throws and
  // takes nothing, so that the same call made again goes on where the last one stopped.
  virtual std::size_t ReadBlock(char* into, std::size_t capacity) = 0;
  virtual void CloseFile() = 0;
  // Closes the frequency file if it is open; never fails.
  virtual void CloseAllFiles() = 0;

  // Ends the process at once; does not return on Windows.
  virtual void EndProcess(int exit_code) = 0;
};

}  // namespace platform
