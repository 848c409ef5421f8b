// SPDX-License-Identifier: MIT
#include "tools/standin/document.h"

#include <utility>
#include <vector>

#include "tools/standin/variant_text.h"

namespace standin {

namespace {

// The control methods; the logger's own (GetEntry) come from the table of methods.
enum : DISPID {
  kSet = 100,
  kFail,
  kDelay,
  kWriteBack,
  kJournal,
  kClearJournal,
  kState,
  kQuit,
  kProcessId,
  kBusy,
  kRefusals,
  kReset,
  kBusyAfter,
};

// The Standin* methods tests script the logger with: not logger methods, so never journaled.
struct ControlMethod {
  DISPID id;
  const wchar_t* name;
  UINT arg_count;
};

constexpr ControlMethod kControls[] = {
    {kSet, L"StandinSet", 2},
    {kFail, L"StandinFail", 2},
    {kDelay, L"StandinDelay", 2},
    {kWriteBack, L"StandinWriteBack", 3},
    {kJournal, L"StandinJournal", 0},
    {kClearJournal, L"StandinClearJournal", 0},
    {kState, L"StandinState", 0},
    {kQuit, L"StandinQuit", 0},
    {kProcessId, L"StandinProcessId", 0},
    {kBusy, L"StandinBusy", 2},
    {kRefusals, L"StandinRefusals", 0},
    {kReset, L"StandinReset", 0},
    {kBusyAfter, L"StandinBusyAfter", 2},
};

// The state StandinSet sets, by name. Band and bearing keep the value as it was sent, so that
// getband and getantennaazimuth answer exactly that; the others are converted to their type.
struct StateName {
  const wchar_t* name;
  VARTYPE type;  // VT_EMPTY: kept as sent
  void (*set)(LoggerState& s, Variant& value);
};

constexpr StateName kStateNames[] = {
    {L"band", VT_EMPTY, [](LoggerState& s, Variant& v) { s.band = std::move(v); }},
    {L"bearing", VT_EMPTY, [](LoggerState& s, Variant& v) { s.bearing = std::move(v); }},
    {L"mode", VT_I2, [](LoggerState& s, Variant& v) { s.mode = V_I2(v.get()); }},
    {L"split", VT_I2, [](LoggerState& s, Variant& v) { s.split = V_I2(v.get()); }},
    {L"rx", VT_R8, [](LoggerState& s, Variant& v) { s.rx = V_R8(v.get()); }},
    {L"tx", VT_R8, [](LoggerState& s, Variant& v) { s.tx = V_R8(v.get()); }},
};

const StateName* FindStateName(const std::wstring& name) {
  for (const auto& row : kStateNames)
    if (SameName(name, row.name)) return &row;
  return nullptr;
}

std::vector<Member> DocumentMembers(bool typed) {
  // A typed document's GetEntry is looked up by oleaut32.
  std::vector<Member> members = typed ? std::vector<Member>{} : MembersOf(Holder::Document);
  for (const auto& c : kControls) members.push_back({c.id, c.name});
  return members;
}

HRESULT Mismatch(UINT* arg_err, const DispArgs& args, UINT i) {
  if (arg_err) *arg_err = args.RawIndex(i);
  return DISP_E_TYPEMISMATCH;
}

HRESULT ReadMethod(const DispArgs& args, EXCEPINFO* excep, UINT* arg_err, Method* method) {
  std::wstring name;
  if (FAILED(ReadString(args[0], &name))) return Mismatch(arg_err, args, 0);
  const auto found = FindMethod(name);
  if (!found) return FillException(excep, L"No logger method named " + name, E_INVALIDARG);
  *method = *found;
  return S_OK;
}

}  // namespace

Document::Document(std::shared_ptr<Station> station)
    : ServedObject(DocumentMembers(station->typed)), station_(station), entry_(new Entry(station)) {
  Microsoft::WRL::ComPtr<IDispatch> typed;
  if (station_->typed && SUCCEEDED(TypedDispatch(Holder::Document, &typed_methods_, &typed)))
    UseTypedDispatch(typed);
}

HRESULT STDMETHODCALLTYPE Document::Typed::QueryInterface(REFIID riid, void** object) {
  return TypedQueryInterface(this, riid, object);
}

IDispatch* STDMETHODCALLTYPE Document::Typed::GetEntry(VARIANT* selector) {
  owner_.station_->WriteBackInto(Method::GetEntry, 1, RefView(selector));
  IDispatch* entry = owner_.entry_;
  entry->AddRef();  // the caller's
  return entry;
}

Document::~Document() { entry_->Release(); }

void Document::Disconnect() {
  CoDisconnectObject(static_cast<IDispatch*>(entry_), 0);
  CoDisconnectObject(static_cast<IDispatch*>(this), 0);
}

HRESULT Document::Call(DISPID id, const std::wstring& sent_name, const DispArgs& args,
                       VARIANT* result, EXCEPINFO* excep, UINT* arg_err) {
  if (const MethodRow* row = MethodAt(Holder::Document, id)) {
    // GetEntry is the document's one logger method.
    return station_->RunCall(row->method, sent_name, args, result, excep, arg_err,
                             [this, id, excep](const DispArgs& a, VARIANT* out, UINT* err) {
                               if (typed())
                                 return typed()->Invoke(id, IID_NULL, a.lcid(), a.flags(),
                                                        a.params(), out, excep, err);
                               Variant::Dispatch(entry_).MoveTo(out);
                               return S_OK;
                             });
  }
  for (const auto& c : kControls) {
    if (c.id != id) continue;
    if (args.size() != c.arg_count) return DISP_E_BADPARAMCOUNT;
    const HRESULT hr = Control(id, args, result, excep, arg_err);
    station_->Changed();
    return hr;
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Document::Control(DISPID id, const DispArgs& args, VARIANT* result, EXCEPINFO* excep,
                          UINT* arg_err) {
  Station& st = *station_;
  LoggerState& s = st.state;
  switch (id) {
    case kSet: {
      std::wstring name;
      if (FAILED(ReadString(args[0], &name))) return Mismatch(arg_err, args, 0);
      const StateName* row = FindStateName(name);
      if (!row) return FillException(excep, L"No state named " + name, E_INVALIDARG);
      Variant value;
      // A typed logger holds band and bearing as the 16-bit integers it answers.
      const VARTYPE type =
          row->type == VT_EMPTY && st.typed ? static_cast<VARTYPE>(VT_I2) : row->type;
      const HRESULT read =
          type == VT_EMPTY ? VariantCopyInd(value.get(), &args[1]) : ReadAs(args[1], type, &value);
      if (FAILED(read)) return Mismatch(arg_err, args, 1);
      row->set(s, value);
      return S_OK;
    }
    case kFail:
    case kDelay:
    case kBusyAfter: {
      Method method{};
      HRESULT hr = ReadMethod(args, excep, arg_err, &method);
      if (FAILED(hr)) return hr;
      long n = 0;
      if (FAILED(ReadLong(args[1], &n))) return Mismatch(arg_err, args, 1);
      if (id == kFail) {
        st.SetFailure(method, n);
      } else if (id == kBusyAfter) {
        if (n < 0) return FillException(excep, L"A busy spell cannot be negative", E_INVALIDARG);
        st.SetBusyAfter(method, static_cast<DWORD>(n));
      } else {
        if (n < 0) return FillException(excep, L"A delay cannot be negative", E_INVALIDARG);
        st.SetDelay(method, static_cast<DWORD>(n));
      }
      return S_OK;
    }
    case kBusy: {
      std::wstring how;
      if (FAILED(ReadString(args[0], &how))) return Mismatch(arg_err, args, 0);
      long ms = 0;
      if (FAILED(ReadLong(args[1], &ms))) return Mismatch(arg_err, args, 1);
      if (ms < 0) return FillException(excep, L"A busy spell cannot be negative", E_INVALIDARG);
      BusyMode mode{};
      if (SameName(how, L"filter")) {
        mode = BusyMode::Filter;
      } else if (SameName(how, L"0x80010001")) {
        mode = BusyMode::CallRejected;
      } else if (SameName(how, L"0x8001010A")) {
        mode = BusyMode::RetryLater;
      } else if (SameName(how, L"every-call")) {
        mode = BusyMode::EveryCall;
      } else if (SameName(how, L"query-interface")) {
        mode = BusyMode::QueryInterface;
      } else {
        return FillException(excep, L"No busy mode named " + how, E_INVALIDARG);
      }
      st.SetBusy(mode, static_cast<DWORD>(ms));
      return S_OK;
    }
    case kRefusals: Variant::I4(s.refusals).MoveTo(result); return S_OK;
    case kWriteBack: {
      Method method{};
      HRESULT hr = ReadMethod(args, excep, arg_err, &method);
      if (FAILED(hr)) return hr;
      long index = 0;
      if (FAILED(ReadLong(args[1], &index))) return Mismatch(arg_err, args, 1);
      if (index < 1) return FillException(excep, L"Argument numbers start at 1", E_INVALIDARG);
      Variant value;
      if (FAILED(VariantCopyInd(value.get(), &args[2]))) return Mismatch(arg_err, args, 2);
      st.SetWriteBack(method, index, value.ref());
      return S_OK;
    }
    case kJournal: Variant::Str(Wide(st.journal.Text())).MoveTo(result); return S_OK;
    case kClearJournal: st.journal.Clear(); return S_OK;
    case kState: Variant::Str(Wide(st.StateLine())).MoveTo(result); return S_OK;
    case kQuit:
      // The reply goes out first; the window closes on the next turn of
      // the message loop.
      if (st.on_quit) st.on_quit();
      return S_OK;
    case kReset: st.Reset(); return S_OK;
    case kProcessId:
      Variant::I4(static_cast<long>(GetCurrentProcessId())).MoveTo(result);
      return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace standin
