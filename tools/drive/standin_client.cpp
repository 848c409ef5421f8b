// SPDX-License-Identifier: MIT
#include "tools/drive/standin_client.h"

#include <sstream>
#include <stdexcept>
#include <thread>

#include "tools/drive/text_convert.h"
#include "tools/drive/variant_values.h"
#include "tools/drive/wine_path.h"
#include "tools/standin/identity.h"

namespace drive {
namespace {

using Microsoft::WRL::ComPtr;
using variant_values::I2;
using variant_values::I4;
using variant_values::R8;
using variant_values::Text;

std::string HexHr(HRESULT hr) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << static_cast<unsigned long>(hr);
  return s.str();
}

[[noreturn]] void Throw(const std::string& what, HRESULT hr, const std::wstring& description = {}) {
  std::string text = what + " failed: " + HexHr(hr);
  if (!description.empty()) text += " (" + Narrow(description) + ")";
  throw std::runtime_error(text);
}

VARIANT I2Checked(int value) {
  if (value < -32768 || value > 32767) {
    throw std::out_of_range("value does not fit VT_I2: " + std::to_string(value));
  }
  return I2(static_cast<short>(value));
}

VARIANT Copy(const VARIANT& value) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT hr = VariantCopy(&v, const_cast<VARIANT*>(&value));
  if (FAILED(hr)) Throw("VariantCopy", hr);
  return v;
}

// The values a call was handed by value are its own, to clear however the call ends; the
// by-reference ones point at the caller's storage.
class OwnedArguments {
 public:
  explicit OwnedArguments(std::vector<VARIANT>& args) : args_(args) {}
  ~OwnedArguments() {
    for (auto& v : args_) {
      if (!(V_VT(&v) & VT_BYREF)) VariantClear(&v);
    }
  }
  OwnedArguments(const OwnedArguments&) = delete;
  OwnedArguments& operator=(const OwnedArguments&) = delete;

 private:
  std::vector<VARIANT>& args_;
};

std::string TextOf(VARIANT& answer) {
  std::string text;
  if (V_VT(&answer) == VT_BSTR && V_BSTR(&answer)) {
    text = Narrow(V_BSTR(&answer), SysStringLen(V_BSTR(&answer)));
  }
  VariantClear(&answer);
  return text;
}

}  // namespace

const wchar_t* BusyWayName(BusyWay way) {
  switch (way) {
    case BusyWay::Filter: return L"filter";
    case BusyWay::CallRejected: return L"0x80010001";
    case BusyWay::RetryLater: return L"0x8001010A";
    case BusyWay::EveryCall: return L"every-call";
    case BusyWay::QueryInterface: return L"query-interface";
  }
  return L"?";
}

StandinClient::StandinClient(const std::wstring& exe_path, const std::wstring& extra_args,
                             std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  const std::wstring exe = HostPath(exe_path);
  std::wstring command_line = L"\"" + exe + L"\"";
  if (!extra_args.empty()) command_line += L" " + extra_args;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process_)) {
    const DWORD error = GetLastError();
    process_ = {};
    throw std::runtime_error("cannot start " + Narrow(exe) + " (error " + std::to_string(error) +
                             ")");
  }
  try {
    Connect(until);
  } catch (...) {
    document_.Reset();
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandles();
    throw;
  }
}

StandinClient::~StandinClient() {
  try {
    Quit();
  } catch (...) {
  }
}

void StandinClient::Connect(std::chrono::steady_clock::time_point until) {
  std::string last_problem = "no answer";
  for (;;) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) {
      DWORD exit_code = 0;
      GetExitCodeProcess(process_.hProcess, &exit_code);
      throw std::runtime_error("logger stand-in exited early with code " +
                               std::to_string(exit_code));
    }
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(standin::kProgId, &clsid);
    if (SUCCEEDED(hr)) {
      ComPtr<IUnknown> unknown;
      hr = GetActiveObject(clsid, nullptr, &unknown);
      if (SUCCEEDED(hr)) {
        ComPtr<IDispatch> document;
        hr = unknown.As(&document);
        if (SUCCEEDED(hr)) {
          // A stand-in left over from someone else may hold the registration.
          HRESULT call_hr = S_OK;
          VARIANT pid = Call(document.Get(), L"StandinProcessId", {}, &call_hr);
          if (SUCCEEDED(call_hr) && V_VT(&pid) == VT_I4 &&
              static_cast<DWORD>(V_I4(&pid)) == process_.dwProcessId) {
            document_ = document;
            return;
          }
          last_problem = SUCCEEDED(call_hr)
                             ? "another logger stand-in holds " + Narrow(standin::kProgId)
                             : "StandinProcessId: " + HexHr(call_hr);
          VariantClear(&pid);
        } else {
          last_problem = "no IDispatch: " + HexHr(hr);
        }
      } else {
        last_problem = "GetActiveObject: " + HexHr(hr);
      }
    } else {
      last_problem = "CLSIDFromProgID: " + HexHr(hr);
    }
    if (std::chrono::steady_clock::now() >= until) {
      throw std::runtime_error("logger stand-in did not come up in time (" + last_problem + ")");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

VARIANT StandinClient::Call(IDispatch* target, const std::wstring& name, std::vector<VARIANT> args,
                            HRESULT* outcome, std::wstring* description) {
  const OwnedArguments owned(args);
  VARIANT result;
  VariantInit(&result);
  const auto finish = [&](HRESULT hr, const std::wstring& text) {
    if (outcome) {
      *outcome = hr;
      if (description) *description = text;
    } else if (FAILED(hr)) {
      Throw(Narrow(name), hr, text);
    }
  };
  if (!target) {
    finish(E_POINTER, L"no object");
    return result;
  }
  std::wstring name_copy = name;
  LPOLESTR names[] = {name_copy.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    finish(hr, L"");
    return result;
  }
  // IDispatch takes the arguments last first.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  EXCEPINFO exception{};
  UINT bad_argument = 0;
  hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                      &exception, &bad_argument);
  std::wstring text;
  if (hr == DISP_E_EXCEPTION) {
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    if (exception.bstrDescription) text = exception.bstrDescription;
  }
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  finish(hr, text);
  return result;
}

VARIANT StandinClient::Control(const wchar_t* name, std::vector<VARIANT> args) {
  if (!document_) {
    for (auto& v : args) VariantClear(&v);
    throw std::runtime_error(Narrow(name) + ": the logger stand-in has quit");
  }
  // A stand-in in a filter spell rejects these calls as well; they were not run, so each is
  // made again until the spell is over.
  const auto until = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    std::vector<VARIANT> copies;
    for (VARIANT& v : args) copies.push_back(Copy(v));
    HRESULT hr = S_OK;
    std::wstring description;
    VARIANT result = Call(document_.Get(), name, std::move(copies), &hr, &description);
    if (hr == RPC_E_CALL_REJECTED && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    for (auto& v : args) VariantClear(&v);
    if (FAILED(hr)) {
      VariantClear(&result);
      Throw(Narrow(name), hr, description);
    }
    return result;
  }
}

void StandinClient::Busy(BusyWay way, std::chrono::milliseconds spell) {
  VARIANT answer =
      Control(L"StandinBusy", {Text(BusyWayName(way)), I4(static_cast<long>(spell.count()))});
  VariantClear(&answer);
}

void StandinClient::BusyAfter(const std::wstring& method, std::chrono::milliseconds spell) {
  VARIANT answer =
      Control(L"StandinBusyAfter", {Text(method), I4(static_cast<long>(spell.count()))});
  VariantClear(&answer);
}

long StandinClient::Refusals() {
  VARIANT answer = Control(L"StandinRefusals", {});
  const long count = V_VT(&answer) == VT_I4 ? V_I4(&answer) : -1;
  VariantClear(&answer);
  return count;
}

void StandinClient::Set(const std::wstring& name, double value) { Set(name, R8(value)); }
void StandinClient::Set(const std::wstring& name, short value) { Set(name, I2(value)); }
void StandinClient::Set(const std::wstring& name, int value) { Set(name, I2Checked(value)); }
void StandinClient::Set(const std::wstring& name, long value) { Set(name, I4(value)); }

void StandinClient::Set(const std::wstring& name, const std::wstring& value) {
  VARIANT v = Text(value);
  Set(name, v);
  VariantClear(&v);
}

void StandinClient::Set(const std::wstring& name, const wchar_t* value) {
  Set(name, std::wstring(value));
}

void StandinClient::Set(const std::wstring& name, const VARIANT& value) {
  VARIANT answer = Control(L"StandinSet", {Text(name), Copy(value)});
  VariantClear(&answer);
}

void StandinClient::Fail(const std::wstring& method, long count) {
  VARIANT answer = Control(L"StandinFail", {Text(method), I4(count)});
  VariantClear(&answer);
}

void StandinClient::Delay(const std::wstring& method, long ms) {
  VARIANT answer = Control(L"StandinDelay", {Text(method), I4(ms)});
  VariantClear(&answer);
}

void StandinClient::WriteBack(const std::wstring& method, long arg_index, double value) {
  WriteBack(method, arg_index, R8(value));
}

void StandinClient::WriteBack(const std::wstring& method, long arg_index, short value) {
  WriteBack(method, arg_index, I2(value));
}

void StandinClient::WriteBack(const std::wstring& method, long arg_index, int value) {
  WriteBack(method, arg_index, I2Checked(value));
}

void StandinClient::WriteBack(const std::wstring& method, long arg_index, const VARIANT& value) {
  VARIANT answer = Control(L"StandinWriteBack", {Text(method), I4(arg_index), Copy(value)});
  VariantClear(&answer);
}

void StandinClient::ClearWriteBack(const std::wstring& method, long arg_index) {
  VARIANT empty;
  VariantInit(&empty);
  WriteBack(method, arg_index, empty);
}

std::vector<std::string> StandinClient::Journal() {
  VARIANT answer = Control(L"StandinJournal", {});
  const std::string text = TextOf(answer);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void StandinClient::ClearJournal() {
  VARIANT answer = Control(L"StandinClearJournal", {});
  VariantClear(&answer);
}

void StandinClient::Reset() {
  VARIANT answer = Control(L"StandinReset", {});
  VariantClear(&answer);
}

std::string StandinClient::State() {
  VARIANT answer = Control(L"StandinState", {});
  return TextOf(answer);
}

DWORD StandinClient::Quit(std::chrono::milliseconds deadline) {
  if (!process_.hProcess) return 0;
  if (document_) {
    // The stand-in answers before it closes; if it is already gone the call fails, which is
    // fine here.
    HRESULT ignored = S_OK;
    VARIANT answer = Call(document_.Get(), L"StandinQuit", {}, &ignored);
    VariantClear(&answer);
    document_.Reset();
  }
  const DWORD ms = static_cast<DWORD>(deadline.count() > 0 ? deadline.count() : 0);
  if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process_.hProcess, &exit_code);
  CloseHandles();
  return exit_code;
}

void StandinClient::CloseHandles() {
  if (process_.hThread) CloseHandle(process_.hThread);
  if (process_.hProcess) CloseHandle(process_.hProcess);
  process_ = {};
}

}  // namespace drive
