// SPDX-License-Identifier: MIT
#include "tools/standin/entry.h"

#include <cmath>

namespace standin {

namespace {

void SetArgErr(UINT* arg_err, const DispArgs& args, UINT i) {
  if (arg_err) *arg_err = args.RawIndex(i);
}

// A short the station holds as any VARIANT (it holds only shorts when typed).
short ShortOf(const Variant& value) {
  Variant converted;
  return SUCCEEDED(ReadAs(value.ref(), VT_I2, &converted)) ? V_I2(converted.get()) : 0;
}

}  // namespace

Entry::Entry(std::shared_ptr<Station> station)
    : ServedObject(station->typed ? std::vector<Member>{} : MembersOf(Holder::Entry)),
      station_(std::move(station)) {
  Microsoft::WRL::ComPtr<IDispatch> typed;
  if (station_->typed && SUCCEEDED(TypedDispatch(Holder::Entry, &typed_methods_, &typed)))
    UseTypedDispatch(typed);
}

HRESULT Entry::Call(DISPID id, const std::wstring& sent_name, const DispArgs& args, VARIANT* result,
                    EXCEPINFO* excep, UINT* arg_err) {
  const MethodRow* row = MethodAt(Holder::Entry, id);
  if (!row) return DISP_E_MEMBERNOTFOUND;
  const Method method = row->method;
  return station_->RunCall(method, sent_name, args, result, excep, arg_err,
                           [this, method, id, excep](const DispArgs& a, VARIANT* out, UINT* err) {
                             if (typed())
                               return typed()->Invoke(id, IID_NULL, a.lcid(), a.flags(), a.params(),
                                                      out, excep, err);
                             return Perform(method, a, out, err);
                           });
}

HRESULT Entry::Perform(Method method, const DispArgs& args, VARIANT* result, UINT* arg_err) {
  LoggerState& s = station_->state;
  switch (method) {
    case Method::GetLogFrequency: return GetLogFrequency(args, arg_err);
    case Method::GetBand: return VariantCopy(result, s.band.get());
    case Method::GetAntennaAzimuth: return VariantCopy(result, s.bearing.get());
    case Method::SetAntennaAzimuth: return SetAntennaAzimuth(args, arg_err);
    case Method::SetLogFrequencyEx: return SetLogFrequencyEx(args, result, arg_err);
    case Method::GetEntry: break;  // the document's
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Entry::GetLogFrequency(const DispArgs& args, UINT* arg_err) {
  const LoggerState& s = station_->state;
  const Variant values[] = {Variant::I2(s.mode), Variant::R8(s.rx), Variant::R8(s.tx),
                            Variant::I2(s.split)};
  for (UINT i = 0; i < 4; ++i) {
    const HRESULT hr = StoreInto(args[i], values[i].ref());
    if (FAILED(hr)) {
      SetArgErr(arg_err, args, i);
      return DISP_E_TYPEMISMATCH;
    }
  }
  return S_OK;
}

HRESULT Entry::SetAntennaAzimuth(const DispArgs& args, UINT* arg_err) {
  double azimuth = 0;
  if (FAILED(ReadDouble(args[0], &azimuth))) {
    SetArgErr(arg_err, args, 0);
    return DISP_E_TYPEMISMATCH;
  }
  const HRESULT hr = TakeAzimuth(azimuth);
  if (FAILED(hr)) SetArgErr(arg_err, args, 0);
  return hr;
}

HRESULT Entry::TakeAzimuth(double azimuth) {
  const double rounded = std::round(azimuth);
  if (!(rounded >= -32768 && rounded <= 32767)) return DISP_E_OVERFLOW;
  LoggerState& s = station_->state;
  s.azimuth = azimuth;
  s.bearing = Variant::I2(static_cast<short>(rounded));
  return S_OK;
}

void Entry::TakeFrequency(double frequency) {
  LoggerState& s = station_->state;
  s.pushed = frequency;
  s.rx = frequency;
  s.tx = frequency;
}

HRESULT Entry::SetLogFrequencyEx(const DispArgs& args, VARIANT* result, UINT* arg_err) {
  double frequency = 0;
  if (FAILED(ReadDouble(args[1], &frequency))) {
    SetArgErr(arg_err, args, 1);
    return DISP_E_TYPEMISMATCH;
  }
  TakeFrequency(frequency);
  Variant::Bool(true).MoveTo(result);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Entry::Typed::QueryInterface(REFIID riid, void** object) {
  return TypedQueryInterface(this, riid, object);
}

HRESULT STDMETHODCALLTYPE Entry::Typed::getlogfrequency(short* mode, double* rx, double* tx,
                                                        short* split) {
  Station& st = *owner_.station_;
  *mode = st.state.mode;
  *rx = st.state.rx;
  *tx = st.state.tx;
  *split = st.state.split;
  st.WriteBackInto(Method::GetLogFrequency, 1, RefView(mode));
  st.WriteBackInto(Method::GetLogFrequency, 2, RefView(rx));
  st.WriteBackInto(Method::GetLogFrequency, 3, RefView(tx));
  st.WriteBackInto(Method::GetLogFrequency, 4, RefView(split));
  return S_OK;
}

short STDMETHODCALLTYPE Entry::Typed::getband() { return ShortOf(owner_.station_->state.band); }

short STDMETHODCALLTYPE Entry::Typed::getantennaazimuth() {
  return ShortOf(owner_.station_->state.bearing);
}

HRESULT STDMETHODCALLTYPE Entry::Typed::SetAntennaAzimuth(double azimuth) {
  return owner_.TakeAzimuth(azimuth);
}

VARIANT_BOOL STDMETHODCALLTYPE Entry::Typed::SetLogFrequencyEx(short, double* rx, double* tx,
                                                               short) {
  owner_.TakeFrequency(*rx);
  Station& st = *owner_.station_;
  st.WriteBackInto(Method::SetLogFrequencyEx, 2, RefView(rx));
  st.WriteBackInto(Method::SetLogFrequencyEx, 3, RefView(tx));
  return VARIANT_TRUE;
}

}  // namespace standin
