// SPDX-License-Identifier: MIT
#include "platform/win/automation/win_automation.h"

#include "platform/win/windows_api.h"
#include <oleauto.h>
#include <wrl/client.h>

#include <memory>
#include <utility>

#include "platform/failure.h"
#include "platform/win/automation/dispatch_object.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

namespace {

std::string Reason(HRESULT hr) { return SystemTextAndCode(static_cast<unsigned long>(hr)); }

}  // namespace

WinAutomation::WinAutomation(std::string program_name, BusyRetry* retry)
    : patience_(std::make_shared<const DispatchObject::Patience>(DispatchObject::Patience{
          retry, program_name.empty() ? "this program" : std::move(program_name)})) {}

// Each message leads with what the operator can do, then says what was found, then gives the
// system's words and the code for whoever looks further.
ObjectRef WinAutomation::GetActiveObject(const std::string& prog_id) {
  const std::string& program = patience_->program;
  const std::string quoted = "\"" + prog_id + "\"";
  const std::string start_again = "then start " + program + " again.";
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(Widen(prog_id).c_str(), &clsid);
  if (FAILED(hr)) {
    throw Failure("Install the logger on this computer, or run its registration again, " +
                  start_again + " No logger is installed: nothing is registered as " + quoted +
                  " on this computer. " + Reason(hr));
  }
  Microsoft::WRL::ComPtr<IUnknown> running;
  Microsoft::WRL::ComPtr<IDispatch> dispatch;
  // The lookup reaches the logger itself when it asks for its automation interface. A busy
  // logger refuses that query, and Wine then answers E_NOINTERFACE for the object it has just
  // found, as a logger without the interface would: a refusal like any other, waited out and then
  // put to the operator as a busy logger, since no answer tells the two apart.
  bool found = false;
  const auto refused = [&found](HRESULT answer) {
    return IsBusyAnswer(answer) || (found && answer == E_NOINTERFACE);
  };
  const auto lookup = [&] {
    running.Reset();
    dispatch.Reset();
    found = false;
    HRESULT step = ::GetActiveObject(clsid, nullptr, &running);
    if (FAILED(step) || !running) return step;
    found = true;
    return running.As(&dispatch);
  };
  BusyRetry* retry = patience_->retry;
  hr = retry != nullptr ? retry->Run(lookup, refused) : lookup();
  if (refused(hr)) {
    if (retry != nullptr) retry->GiveUp(hr, program);
    throw Failure("The logger is busy: it turned the lookup away. " + BusyReason(hr));
  }
  if (IsGoneAnswer(hr)) throw Failure(GoneText(program, "the lookup of " + quoted, hr));
  if (hr == MK_E_UNAVAILABLE) {
    // Windows keeps the objects of programs run as administrator in a table of their own.
    throw Failure("Start the logger, " + start_again +
                  " No running logger was found: nothing is registered as " + quoted +
                  " in the running object table. The logger and " + program +
                  " must run at the same level, both as administrator or neither. " + Reason(hr));
  }
  if (!found) {
    throw Failure("Restart the logger, " + start_again + " The running " + quoted +
                  " could not be reached. " + Reason(hr));
  }
  if (FAILED(hr)) {
    throw Failure("Reinstall the logger, " + start_again + " The running " + quoted +
                  " offers no automation interface. " + Reason(hr));
  }
  return std::make_shared<DispatchObject>(std::move(dispatch), patience_);
}

}  // namespace platform::win
