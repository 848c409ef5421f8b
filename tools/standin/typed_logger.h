// SPDX-License-Identifier: MIT
#pragma once
// The logger's methods as a typed interface, answered through the system's own dispatch: type
// information made at run time from the table of methods (CreateDispTypeInfo) and the standard
// IDispatch over it (CreateStdDispatch). oleaut32 then looks up each name, and counts, converts
// or refuses each argument, as it would for a logger whose type library declares those methods.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <wrl/client.h>

#include "tools/standin/methods.h"

namespace standin {

// The vtables oleaut32 calls into: IUnknown's three slots, then the holder's methods in the order
// of the table of methods, each with the types its row declares.
struct TypedDocument : IUnknown {
  virtual IDispatch* STDMETHODCALLTYPE GetEntry(VARIANT* selector) = 0;
};

struct TypedEntry : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE getlogfrequency(short* mode, double* rx, double* tx,
                                                    short* split) = 0;
  virtual short STDMETHODCALLTYPE getband() = 0;
  virtual short STDMETHODCALLTYPE getantennaazimuth() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAntennaAzimuth(double azimuth) = 0;
  virtual VARIANT_BOOL STDMETHODCALLTYPE SetLogFrequencyEx(short mode, double* rx, double* tx,
                                                           short split) = 0;
};

// Makes the standard dispatch of `methods` (a TypedDocument or TypedEntry, as `holder` says),
// which keeps no reference to it.
HRESULT TypedDispatch(Holder holder, IUnknown* methods, Microsoft::WRL::ComPtr<IDispatch>* out);

// The methods' QueryInterface: they are their object's only for oleaut32's calls, and answer
// IUnknown alone.
HRESULT TypedQueryInterface(IUnknown* methods, REFIID riid, void** object);

// A view of a typed argument as the by-reference VARIANT a client would send, for the helpers
// that read and write those.
VARIANT RefView(short* value);
VARIANT RefView(double* value);
VARIANT RefView(VARIANT* value);

}  // namespace standin
