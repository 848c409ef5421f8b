#include "platform/win/win_automation.h"

#include "platform/win/windows_api.h"
#include <oleauto.h>
#include <wrl/client.h>

#include <memory>

#include "platform/failure.h"
#include "platform/win/dispatch_object.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

namespace {

std::string Reason(HRESULT hr) {
  const auto code = static_cast<unsigned long>(hr);
  return SystemText(code) + " (" + ErrorCodeText(code) + ")";
}

}  // namespace

ObjectRef WinAutomation::GetActiveObject(const std::string& prog_id) {
  const std::string quoted = "\"" + prog_id + "\"";
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(Widen(prog_id).c_str(), &clsid);
  if (FAILED(hr)) {
    throw Failure("No logger is running: nothing is registered as " + quoted +
                  " on this computer. " + Reason(hr));
  }
  Microsoft::WRL::ComPtr<IUnknown> running;
  hr = ::GetActiveObject(clsid, nullptr, &running);
  if (FAILED(hr) || !running) {
    throw Failure("No logger is running: nothing is registered as " + quoted +
                  " in the running object table. " + Reason(hr));
  }
  Microsoft::WRL::ComPtr<IDispatch> dispatch;
  hr = running.As(&dispatch);
  if (FAILED(hr)) {
    throw Failure("The running " + quoted + " offers no automation interface. " + Reason(hr));
  }
  return std::make_shared<DispatchObject>(std::move(dispatch));
}

}  // namespace platform::win
