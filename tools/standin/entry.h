// SPDX-License-Identifier: MIT
#pragma once
// The logger's current-entry object: frequency, band and antenna bearing.
#include <memory>

#include "tools/standin/served_object.h"
#include "tools/standin/station.h"
#include "tools/standin/typed_logger.h"

namespace standin {

class Entry final : public ServedObject {
 public:
  // Typed when the station is (Station::typed).
  explicit Entry(std::shared_ptr<Station> station);

 protected:
  HRESULT Call(DISPID id, const std::wstring& sent_name, const DispArgs& args, VARIANT* result,
               EXCEPINFO* excep, UINT* arg_err) override;

 private:
  HRESULT Perform(Method method, const DispArgs& args, VARIANT* result, UINT* arg_err);
  HRESULT GetLogFrequency(const DispArgs& args, UINT* arg_err);
  HRESULT SetAntennaAzimuth(const DispArgs& args, UINT* arg_err);
  HRESULT SetLogFrequencyEx(const DispArgs& args, VARIANT* result, UINT* arg_err);
  // The effects both dispatches share.
  HRESULT TakeAzimuth(double azimuth);
  void TakeFrequency(double frequency);

  // What oleaut32 calls when the station is typed: the same effects, on the types the
  // declaration gives.
  class Typed final : public TypedEntry {
   public:
    explicit Typed(Entry& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }
    HRESULT STDMETHODCALLTYPE getlogfrequency(short* mode, double* rx, double* tx,
                                              short* split) override;
    short STDMETHODCALLTYPE getband() override;
    short STDMETHODCALLTYPE getantennaazimuth() override;
    HRESULT STDMETHODCALLTYPE SetAntennaAzimuth(double azimuth) override;
    VARIANT_BOOL STDMETHODCALLTYPE SetLogFrequencyEx(short mode, double* rx, double* tx,
                                                     short split) override;

   private:
    Entry& owner_;
  };

  std::shared_ptr<Station> station_;
  Typed typed_methods_{*this};
};

}  // namespace standin
