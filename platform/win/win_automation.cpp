#include "platform/win/win_automation.h"

#include "platform/win/windows_api.h"
#include <oleauto.h>
#include <wrl/client.h>

#include <memory>
#include <utility>

#include "platform/failure.h"
#include "platform/win/dispatch_object.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

namespace {

std::string Reason(HRESULT hr) { return SystemTextAndCode(static_cast<unsigned long>(hr)); }

}  // namespace

WinAutomation::WinAutomation(std::string program_name)
    : program_(program_name.empty() ? "this program" : std::move(program_name)) {}

// Each message leads with what the operator can do, then says what was found, then gives the
// system's words and the code for whoever looks further.
ObjectRef WinAutomation::GetActiveObject(const std::string& prog_id) {
  const std::string quoted = "\"" + prog_id + "\"";
  const std::string start_again = "then start " + program_ + " again.";
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(Widen(prog_id).c_str(), &clsid);
  if (FAILED(hr)) {
    throw Failure("Install the logger on this computer, or run its registration again, " +
                  start_again + " No logger is installed: nothing is registered as " + quoted +
                  " on this computer. " + Reason(hr));
  }
  Microsoft::WRL::ComPtr<IUnknown> running;
  hr = ::GetActiveObject(clsid, nullptr, &running);
  if (hr == MK_E_UNAVAILABLE) {
    // Windows keeps the objects of programs run as administrator in a table of their own.
    throw Failure("Start the logger, " + start_again +
                  " No running logger was found: nothing is registered as " + quoted +
                  " in the running object table. The logger and " + program_ +
                  " must run at the same level, both as administrator or neither. " + Reason(hr));
  }
  if (FAILED(hr) || !running) {
    throw Failure("Restart the logger, " + start_again + " The running " + quoted +
                  " could not be reached. " + Reason(hr));
  }
  Microsoft::WRL::ComPtr<IDispatch> dispatch;
  hr = running.As(&dispatch);
  if (FAILED(hr)) {
    throw Failure("Reinstall the logger, " + start_again + " The running " + quoted +
                  " offers no automation interface. " + Reason(hr));
  }
  return std::make_shared<DispatchObject>(std::move(dispatch));
}

}  // namespace platform::win
