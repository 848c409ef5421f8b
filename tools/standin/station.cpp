#include "station.h"

#include "variant_text.h"

#include <cstdio>

namespace standin {

namespace {

std::string ErrorName(HRESULT hr) {
  switch (hr) {
    case DISP_E_BADPARAMCOUNT: return "DISP_E_BADPARAMCOUNT";
    case DISP_E_TYPEMISMATCH: return "DISP_E_TYPEMISMATCH";
    case DISP_E_OVERFLOW: return "DISP_E_OVERFLOW";
    default: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
      return buf;
    }
  }
}

}  // namespace

void Station::SetWriteBack(Method m, long argIndex, const VARIANT& value) {
  auto& writeBacks = scripts_[Index(m)].writeBacks;
  if (V_VT(&value) == VT_EMPTY)
    writeBacks.erase(argIndex);
  else
    writeBacks[argIndex] = Variant(value);
}

void Station::SetBusy(BusyMode mode, DWORD ms) {
  busyMode_ = mode;
  busyUntil_ = ms ? GetTickCount64() + ms : 0;
  spellMs_ = ms;
}

bool Station::BusyNow(BusyMode mode) const {
  return busyMode_ == mode && GetTickCount64() < busyUntil_;
}

bool Station::TakeFilterRefusal() {
  if (!BusyNow(BusyMode::Filter)) return false;
  ++state.refusals;
  return true;
}

HRESULT Station::RunCall(Method method, const std::wstring& sentName, const DispArgs& args,
                         VARIANT* result, EXCEPINFO* excep, UINT* argErr, const Body& body) {
  // A busy logger turns the call away before it looks at it.
  for (BusyMode mode : {BusyMode::CallRejected, BusyMode::RetryLater, BusyMode::EveryCall}) {
    if (BusyNow(mode)) {
      ++state.refusals;
      Changed();
      return mode == BusyMode::RetryLater ? RPC_E_SERVERCALL_RETRYLATER : RPC_E_CALL_REJECTED;
    }
  }

  // The arguments are written down as they arrived, before anything is
  // stored into them.
  std::string line = Utf8(sentName) + "(";
  for (UINT i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += FormatArg(args[i]);
  }
  line += ") -> ";

  Script& script = scripts_[Index(method)];
  if (script.delayMs) Sleep(script.delayMs);
  ++state.calls;

  HRESULT hr = S_OK;
  if (args.size() != RowOf(method).argCount) {
    hr = DISP_E_BADPARAMCOUNT;
    line += "ERROR " + ErrorName(hr);
  } else if (script.failures != 0) {
    if (script.failures > 0) --script.failures;
    const std::wstring description = std::wstring(L"The logger refused ") + MethodName(method);
    hr = FillException(excep, description, E_FAIL);
    line += "FAILED " + Utf8(description);
  } else {
    hr = body(args, result, argErr);
    if (FAILED(hr)) {
      VariantClear(result);
      line += "ERROR " + ErrorName(hr);
    } else {
      for (const auto& [index, value] : script.writeBacks)
        if (index >= 1 && static_cast<UINT>(index) <= args.size())
          StoreInto(args[static_cast<UINT>(index - 1)], value.ref());
      line += KindAndValue(*result);
    }
  }

  journal.Add(line);
  if (busyMode_ == BusyMode::EveryCall && spellMs_) busyUntil_ = GetTickCount64() + spellMs_;
  Changed();
  return hr;
}

std::string Station::StateLine() const {
  return "mode=" + std::to_string(state.mode) + " rx=" + FormatDouble(state.rx) +
         " tx=" + FormatDouble(state.tx) + " split=" + std::to_string(state.split) +
         " band=" + ValueText(state.band.ref()) + " bearing=" + ValueText(state.bearing.ref()) +
         " azimuth=" + FormatDouble(state.azimuth) + " pushed=" + FormatDouble(state.pushed) +
         " calls=" + std::to_string(state.calls);
}

}  // namespace standin
