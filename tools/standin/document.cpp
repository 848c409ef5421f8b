#include "document.h"

#include "variant_text.h"

#include <vector>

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
};

// The Standin* methods tests script the logger with: not logger methods, so never journaled.
struct ControlMethod {
  DISPID id;
  const wchar_t* name;
  UINT argCount;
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
};

std::vector<Member> DocumentMembers() {
  std::vector<Member> members = MembersOf(Holder::Document);
  for (const auto& c : kControls) members.push_back({c.id, c.name});
  return members;
}

HRESULT Mismatch(UINT* argErr, const DispArgs& args, UINT i) {
  if (argErr) *argErr = args.RawIndex(i);
  return DISP_E_TYPEMISMATCH;
}

HRESULT ReadMethod(const DispArgs& args, EXCEPINFO* excep, UINT* argErr, Method* method) {
  std::wstring name;
  if (FAILED(ReadString(args[0], &name))) return Mismatch(argErr, args, 0);
  const auto found = FindMethod(name);
  if (!found) return FillException(excep, L"No logger method named " + name, E_INVALIDARG);
  *method = *found;
  return S_OK;
}

}  // namespace

Document::Document(std::shared_ptr<Station> station)
    : DispatchObject(DocumentMembers()), station_(station), entry_(new Entry(station)) {}

Document::~Document() { entry_->Release(); }

void Document::Disconnect() {
  CoDisconnectObject(static_cast<IDispatch*>(entry_), 0);
  CoDisconnectObject(static_cast<IDispatch*>(this), 0);
}

HRESULT Document::Call(DISPID id, const std::wstring& sentName, const DispArgs& args,
                       VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (const MethodRow* row = MethodAt(Holder::Document, id)) {
    // GetEntry is the document's one logger method.
    return station_->RunCall(row->method, sentName, args, result, excep, argErr,
                             [this](const DispArgs&, VARIANT* out, UINT*) {
                               Variant::Dispatch(entry_).MoveTo(out);
                               return S_OK;
                             });
  }
  for (const auto& c : kControls) {
    if (c.id != id) continue;
    if (args.size() != c.argCount) return DISP_E_BADPARAMCOUNT;
    const HRESULT hr = Control(id, args, result, excep, argErr);
    station_->Changed();
    return hr;
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Document::Control(DISPID id, const DispArgs& args, VARIANT* result, EXCEPINFO* excep,
                          UINT* argErr) {
  Station& st = *station_;
  LoggerState& s = st.state;
  switch (id) {
    case kSet: {
      std::wstring name;
      if (FAILED(ReadString(args[0], &name))) return Mismatch(argErr, args, 0);
      Variant value;
      if (SameName(name, L"band") || SameName(name, L"bearing")) {
        if (FAILED(VariantCopyInd(value.get(), &args[1]))) return Mismatch(argErr, args, 1);
        (SameName(name, L"band") ? s.band : s.bearing) = std::move(value);
        return S_OK;
      }
      const bool isShort = SameName(name, L"mode") || SameName(name, L"split");
      const bool isDouble = SameName(name, L"rx") || SameName(name, L"tx");
      if (!isShort && !isDouble)
        return FillException(excep, L"No state named " + name, E_INVALIDARG);
      if (FAILED(ReadAs(args[1], isShort ? VT_I2 : VT_R8, &value)))
        return Mismatch(argErr, args, 1);
      if (SameName(name, L"mode")) s.mode = V_I2(value.get());
      if (SameName(name, L"split")) s.split = V_I2(value.get());
      if (SameName(name, L"rx")) s.rx = V_R8(value.get());
      if (SameName(name, L"tx")) s.tx = V_R8(value.get());
      return S_OK;
    }
    case kFail:
    case kDelay: {
      Method method{};
      HRESULT hr = ReadMethod(args, excep, argErr, &method);
      if (FAILED(hr)) return hr;
      long n = 0;
      if (FAILED(ReadLong(args[1], &n))) return Mismatch(argErr, args, 1);
      if (id == kFail) {
        st.SetFailure(method, n);
      } else {
        if (n < 0) return FillException(excep, L"A delay cannot be negative", E_INVALIDARG);
        st.SetDelay(method, static_cast<DWORD>(n));
      }
      return S_OK;
    }
    case kBusy: {
      std::wstring how;
      if (FAILED(ReadString(args[0], &how))) return Mismatch(argErr, args, 0);
      long ms = 0;
      if (FAILED(ReadLong(args[1], &ms))) return Mismatch(argErr, args, 1);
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
      } else {
        return FillException(excep, L"No busy mode named " + how, E_INVALIDARG);
      }
      st.SetBusy(mode, static_cast<DWORD>(ms));
      return S_OK;
    }
    case kRefusals: Variant::I4(s.refusals).MoveTo(result); return S_OK;
    case kWriteBack: {
      Method method{};
      HRESULT hr = ReadMethod(args, excep, argErr, &method);
      if (FAILED(hr)) return hr;
      long index = 0;
      if (FAILED(ReadLong(args[1], &index))) return Mismatch(argErr, args, 1);
      if (index < 1) return FillException(excep, L"Argument numbers start at 1", E_INVALIDARG);
      Variant value;
      if (FAILED(VariantCopyInd(value.get(), &args[2]))) return Mismatch(argErr, args, 2);
      st.SetWriteBack(method, index, value.ref());
      return S_OK;
    }
    case kJournal: Variant::Str(Wide(st.journal.Text())).MoveTo(result); return S_OK;
    case kClearJournal: st.journal.Clear(); return S_OK;
    case kState: Variant::Str(Wide(st.StateLine())).MoveTo(result); return S_OK;
    case kQuit:
      // The reply goes out first; the window closes on the next turn of
      // the message loop.
      if (st.onQuit) st.onQuit();
      return S_OK;
    case kProcessId:
      Variant::I4(static_cast<long>(GetCurrentProcessId())).MoveTo(result);
      return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace standin
