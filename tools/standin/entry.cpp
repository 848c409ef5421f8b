#include "entry.h"

#include <cmath>

namespace standin {

namespace {

enum : DISPID {
  kGetLogFrequency = 1,
  kGetBand,
  kGetAntennaAzimuth,
  kSetAntennaAzimuth,
  kSetLogFrequencyEx,
};

struct Route {
  DISPID id;
  Method method;
  UINT argCount;
};

constexpr Route kRoutes[] = {
    {kGetLogFrequency, Method::GetLogFrequency, 4},
    {kGetBand, Method::GetBand, 0},
    {kGetAntennaAzimuth, Method::GetAntennaAzimuth, 0},
    {kSetAntennaAzimuth, Method::SetAntennaAzimuth, 1},
    {kSetLogFrequencyEx, Method::SetLogFrequencyEx, 4},
};

void SetArgErr(UINT* argErr, const DispArgs& args, UINT i) {
  if (argErr) *argErr = args.RawIndex(i);
}

}  // namespace

Entry::Entry(std::shared_ptr<Station> station)
    : DispatchObject({
          {kGetLogFrequency, L"getlogfrequency"},
          {kGetBand, L"getband"},
          {kGetAntennaAzimuth, L"getantennaazimuth"},
          {kSetAntennaAzimuth, L"SetAntennaAzimuth"},
          {kSetLogFrequencyEx, L"SetLogFrequencyEx"},
      }),
      station_(std::move(station)) {}

HRESULT Entry::Call(DISPID id, const std::wstring& sentName, const DispArgs& args, VARIANT* result,
                    EXCEPINFO* excep, UINT* argErr) {
  for (const auto& route : kRoutes) {
    if (route.id != id) continue;
    return station_->RunCall(route.method, sentName, args, route.argCount, result, excep, argErr,
                             [this, id](const DispArgs& a, VARIANT* out, UINT* err) {
                               return Perform(id, a, out, err);
                             });
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Entry::Perform(DISPID id, const DispArgs& args, VARIANT* result, UINT* argErr) {
  LoggerState& s = station_->state;
  switch (id) {
    case kGetLogFrequency: return GetLogFrequency(args, argErr);
    case kGetBand: return VariantCopy(result, s.band.get());
    case kGetAntennaAzimuth: return VariantCopy(result, s.bearing.get());
    case kSetAntennaAzimuth: return SetAntennaAzimuth(args, argErr);
    case kSetLogFrequencyEx: return SetLogFrequencyEx(args, result, argErr);
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT Entry::GetLogFrequency(const DispArgs& args, UINT* argErr) {
  const LoggerState& s = station_->state;
  const Variant values[] = {Variant::I2(s.mode), Variant::R8(s.rx), Variant::R8(s.tx),
                            Variant::I2(s.split)};
  for (UINT i = 0; i < 4; ++i) {
    const HRESULT hr = StoreInto(args[i], values[i].ref());
    if (FAILED(hr)) {
      SetArgErr(argErr, args, i);
      return DISP_E_TYPEMISMATCH;
    }
  }
  return S_OK;
}

HRESULT Entry::SetAntennaAzimuth(const DispArgs& args, UINT* argErr) {
  double azimuth = 0;
  if (FAILED(ReadDouble(args[0], &azimuth))) {
    SetArgErr(argErr, args, 0);
    return DISP_E_TYPEMISMATCH;
  }
  const double rounded = std::round(azimuth);
  if (!(rounded >= -32768 && rounded <= 32767)) {
    SetArgErr(argErr, args, 0);
    return DISP_E_OVERFLOW;
  }
  LoggerState& s = station_->state;
  s.azimuth = azimuth;
  s.bearing = Variant::I2(static_cast<short>(rounded));
  return S_OK;
}

HRESULT Entry::SetLogFrequencyEx(const DispArgs& args, VARIANT* result, UINT* argErr) {
  double frequency = 0;
  if (FAILED(ReadDouble(args[1], &frequency))) {
    SetArgErr(argErr, args, 1);
    return DISP_E_TYPEMISMATCH;
  }
  LoggerState& s = station_->state;
  s.pushed = frequency;
  s.rx = frequency;
  s.tx = frequency;
  Variant::Bool(true).MoveTo(result);
  return S_OK;
}

}  // namespace standin
