#pragma once
// Finding the logger's running object. The thread must have joined a COM apartment.
#include "platform/automation.h"

namespace platform::win {

class WinAutomation : public Automation {
 public:
  // Only ever the running object: a server that is not running is never started.
  ObjectRef GetActiveObject(const std::string& prog_id) override;
};

}  // namespace platform::win
