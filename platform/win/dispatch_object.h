#pragma once
// An automation object reached through IDispatch, called late-bound by name.
#include "platform/win/windows_api.h"
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "platform/automation.h"

namespace platform::win {

class DispatchObject : public AutomationObject {
 public:
  explicit DispatchObject(Microsoft::WRL::ComPtr<IDispatch> object) : object_(std::move(object)) {}

  // Looks the name up as given and invokes it as a method or property get. By-reference
  // arguments point straight at the caller's variables, so the callee's write-back lands there;
  // an empty one is the call's own and is cleared afterwards. Throws Failure in plain words.
  CallResult Call(const std::string& name, std::vector<Arg>& args) override;

  IDispatch* Get() const { return object_.Get(); }

 private:
  Microsoft::WRL::ComPtr<IDispatch> object_;
};

}  // namespace platform::win
