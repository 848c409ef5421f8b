#pragma once
// Finding the logger's running object. The thread must have joined a COM apartment.
#include <string>

#include "platform/automation.h"

namespace platform::win {

class WinAutomation : public Automation {
 public:
  // The program's name is how the failure messages tell the operator what to start again.
  explicit WinAutomation(std::string program_name = "");

  // Only ever the running object: a server that is not running is never started.
  ObjectRef GetActiveObject(const std::string& prog_id) override;

 private:
  std::string program_;
};

}  // namespace platform::win
