// SPDX-License-Identifier: MIT
#pragma once
// Finding the logger's running object. The thread must have joined a COM apartment.
#include <memory>
#include <string>

#include "platform/automation.h"
#include "platform/win/automation/busy_retry.h"
#include "platform/win/automation/dispatch_object.h"

namespace platform::win {

class WinAutomation : public Automation {
 public:
  // The program's name is how the failure messages tell the operator what to start again; the
  // retry, the program's own, waits out a busy logger (without one, each call is made once).
  explicit WinAutomation(std::string program_name = "", BusyRetry* retry = nullptr);

  // Only ever the running object: a server that is not running is never started. A busy logger
  // is waited out, here and in every call to the objects it hands out.
  ObjectRef GetActiveObject(const std::string& prog_id) override;

 private:
  std::shared_ptr<const DispatchObject::Patience> patience_;
};

}  // namespace platform::win
