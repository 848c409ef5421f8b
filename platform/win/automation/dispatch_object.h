// SPDX-License-Identifier: MIT
#pragma once
// An automation object reached through IDispatch, called late-bound by name.
#include "platform/win/windows_api.h"
#include <oaidl.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation.h"
#include "platform/win/automation/busy_retry.h"

namespace platform::win {

class DispatchObject : public AutomationObject {
 public:
  // How a call to the logger waits out a busy logger, and the program's name for the message
  // when it stays busy; objects that calls hand back share them.
  // Without a retry (as in tests of the calls themselves) a call is made once.
  struct Patience {
    BusyRetry* retry = nullptr;
    std::string program = "this program";
  };

  explicit DispatchObject(Microsoft::WRL::ComPtr<IDispatch> object,
                          std::shared_ptr<const Patience> patience = nullptr);

  // Looks the name up as given (once for the life of this object: the same name is the same
  // member of the same object) and invokes it as a method or property get. By-reference
  // arguments point straight at the caller's variables, so the callee's write-back lands there;
  // an empty one is the call's own and is cleared afterwards. Either step is made again while
  // the logger answers busy. Throws Failure in plain words.
  CallResult Call(const std::string& name, std::vector<Arg>& args) override;

 private:
  DISPID LookUp(const std::string& name);
  HRESULT Attempt(const std::function<HRESULT()>& call);

  Microsoft::WRL::ComPtr<IDispatch> object_;
  std::shared_ptr<const Patience> patience_;
  // The names this object has answered, and their DISPIDs: a handful at most.
  std::vector<std::pair<std::string, DISPID>> known_;
};

}  // namespace platform::win
