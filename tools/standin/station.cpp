// SPDX-License-Identifier: MIT
#include "tools/standin/station.h"

#include <cstdio>

#include "tools/standin/variant_text.h"

namespace standin {

namespace {

// Keeps the scripted behaviour of each logger method and runs calls through it. The setters fill
// one Script per method, which RunCall reads: it turns a call away during a busy spell, or else
// notes the arguments, gets an outcome from the script or the body, and adds one journal line.
// TakeFilterRefusal covers the two busy modes RunCall does not check. All methods share a single
// spell, a mode and an end time, so a new SetBusy replaces the one before.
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

void Station::SetWriteBack(Method m, long arg_index, const VARIANT& value) {
  auto& write_backs = scripts_[Index(m)].write_backs;
  if (V_VT(&value) == VT_EMPTY)
    write_backs.erase(arg_index);
  else
    write_backs[arg_index] = Variant(value);
}

// by_reference is a copy, but it holds a pointer, so StoreInto still reaches the typed method's
// own variable. Without a scripted value for that argument nothing is stored.
void Station::WriteBackInto(Method m, long arg_index, VARIANT by_reference) {
  const auto& write_backs = scripts_[Index(m)].write_backs;
  const auto found = write_backs.find(arg_index);
  if (found != write_backs.end()) StoreInto(by_reference, found->second.ref());
}

void Station::Reset() {
  state = initial;
  scripts_ = {};
  SetBusy(BusyMode::Filter, 0);
  journal.Clear();
}

void Station::SetBusy(BusyMode mode, DWORD ms) {
  busy_mode_ = mode;
  // With ms 5000 at tick 100000 the spell ends at 105000, and a call at that very tick is taken.
  // An end time of 0 is never ahead of the clock, so it means not busy.
  busy_until_ = ms ? GetTickCount64() + ms : 0;
  spell_ms_ = ms;
}

bool Station::BusyNow(BusyMode mode) const {
  return busy_mode_ == mode && GetTickCount64() < busy_until_;
}

bool Station::TakeFilterRefusal(const IID& iid) {
  // IRemUnknown, through which a client's QueryInterface of a remote object reaches the server.
  static constexpr IID kRemUnknown = {
      0x00000131, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  const bool refused =
      BusyNow(BusyMode::Filter) || (BusyNow(BusyMode::QueryInterface) && iid == kRemUnknown);
  if (!refused) return false;
  ++state.refusals;
  return true;
}

HRESULT Station::RunCall(Method method, const std::wstring& name_as_sent, const DispArgs& args,
                         VARIANT* result, EXCEPINFO* excep, UINT* arg_err, const Body& body) {
  // A busy logger turns the call away before it looks at it.
  for (BusyMode mode : {BusyMode::CallRejected, BusyMode::RetryLater, BusyMode::EveryCall}) {
    // A call refused here returns before the script is read, so it uses up no scripted failure and
    // starts no busy_after_ms spell.
    if (BusyNow(mode)) {
      ++state.refusals;
      Changed();
      return mode == BusyMode::RetryLater ? RPC_E_SERVERCALL_RETRYLATER : RPC_E_CALL_REJECTED;
    }
  }

  // The arguments are written down as they arrived, before anything is
  // stored into them.
  const std::wstring sent_name = name_as_sent.empty() ? MethodName(method) : name_as_sent;
  std::string line = Utf8(sent_name) + "(";
  for (UINT i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += FormatArg(args[i]);
  }
  line += ") -> ";

  Script& script = scripts_[Index(method)];
  if (script.delay_ms) Sleep(script.delay_ms);
  ++state.calls;

  HRESULT hr = S_OK;
  // The count is checked before scripted failures, so a call with the wrong number of arguments
  // does not use one up.
  if (!typed && args.size() != RowOf(method).arg_count) {
    hr = DISP_E_BADPARAMCOUNT;
    line += "ERROR " + ErrorName(hr);
  } else if (script.failures != 0) {
    // A count of 2 drops to 1, then 0, and the third call runs; a negative count is never lowered.
    if (script.failures > 0) --script.failures;
    const std::wstring description = std::wstring(L"The logger refused ") + MethodName(method);
    hr = FillException(excep, description, E_FAIL);
    line += "FAILED " + Utf8(description);
  } else {
    hr = body(args, result, arg_err);
    if (FAILED(hr)) {
      VariantClear(result);
      line += "ERROR " + ErrorName(hr);
    } else {
      // A typed method has written its own back, into what oleaut32 handed it.
      if (!typed) {
        // These go in after the body, so they replace what it stored. Index 2 lands in args[1]; an
        // index beyond the arguments sent is skipped.
        for (const auto& [index, value] : script.write_backs)
          if (index >= 1 && static_cast<UINT>(index) <= args.size())
            StoreInto(args[static_cast<UINT>(index - 1)], value.ref());
      }
      line += KindAndValue(*result);
    }
  }

  journal.Add(line);
  // The new spell is timed from the end of this call, so a scripted delay does not eat into it.
  if (busy_mode_ == BusyMode::EveryCall && spell_ms_) busy_until_ = GetTickCount64() + spell_ms_;
  if (script.busy_after_ms != 0) {
    // This comes after the renewal above and changes the mode, so it also ends an EveryCall cycle.
    SetBusy(BusyMode::CallRejected, script.busy_after_ms);
    script.busy_after_ms = 0;
  }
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
