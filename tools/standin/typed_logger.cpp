// SPDX-License-Identifier: MIT
#include "tools/standin/typed_logger.h"

#include <vector>

namespace standin {

namespace {

// IUnknown's QueryInterface, AddRef and Release come first in every vtable.
constexpr int kFirstSlot = 3;

// Owns the arrays behind one INTERFACEDATA. data points into methods, and each method points into
// its own list in params, so a filled Declaration must not be copied or have its vectors resized.
struct Declaration {
  std::vector<std::vector<PARAMDATA>> params;
  std::vector<METHODDATA> methods;
  INTERFACEDATA data{};
};

// Lives as long as the process: oleaut32 may read the names while the type information lives.
const Declaration& DeclarationOf(Holder holder) {
  static Declaration declarations[2];
  Declaration& d = declarations[holder == Holder::Document ? 0 : 1];
  if (!d.methods.empty()) return d;
  // The parameter lists are all gathered first, so params has its final size when the second loop
  // takes pointers into it. Both loops skip the same rows, which keeps n in step.
  for (const auto& row : kMethods) {
    if (row.holder != holder) continue;
    std::vector<PARAMDATA> params;
    for (UINT i = 0; i < row.arg_count; ++i)
      params.push_back({const_cast<OLECHAR*>(L"value"), row.params[i]});
    d.params.push_back(std::move(params));
  }
  int slot = kFirstSlot;
  size_t n = 0;
  for (const auto& row : kMethods) {
    if (row.holder != holder) continue;
    METHODDATA m{};
    m.szName = const_cast<OLECHAR*>(row.name);
    m.ppdata = d.params[n].empty() ? nullptr : d.params[n].data();
    m.dispid = row.id;
    // Slots count up within one holder: GetEntry gets 3, and the entry's methods get 3 to 7. The
    // rows must keep the order of the virtual functions in TypedDocument and TypedEntry, or
    // oleaut32 would call the wrong one.
    m.iMeth = static_cast<UINT>(slot++);
    m.cc = CC_STDCALL;
    m.cArgs = row.arg_count;
    m.wFlags = DISPATCH_METHOD;
    m.vtReturn = row.result;
    d.methods.push_back(m);
    ++n;
  }
  // Taken only after the last push_back, since growth can move the array.
  d.data.pmethdata = d.methods.data();
  d.data.cMembers = static_cast<UINT>(d.methods.size());
  return d;
}

}  // namespace

HRESULT TypedDispatch(Holder holder, IUnknown* methods, Microsoft::WRL::ComPtr<IDispatch>* out) {
  Microsoft::WRL::ComPtr<ITypeInfo> info;
  HRESULT hr = CreateDispTypeInfo(const_cast<INTERFACEDATA*>(&DeclarationOf(holder).data),
                                  LOCALE_SYSTEM_DEFAULT, &info);
  if (FAILED(hr)) return hr;
  // Wine hands out a class that implements the interface; its Invoke finds no member, the
  // interface's does.
  TYPEATTR* attributes = nullptr;
  hr = info->GetTypeAttr(&attributes);
  if (FAILED(hr)) return hr;
  // The kind is copied out because attributes may not be read after ReleaseTypeAttr.
  const bool is_class = attributes->typekind == TKIND_COCLASS;
  info->ReleaseTypeAttr(attributes);
  if (is_class) {
    HREFTYPE interface_ref = 0;
    Microsoft::WRL::ComPtr<ITypeInfo> interface_info;
    hr = info->GetRefTypeOfImplType(0, &interface_ref);
    if (SUCCEEDED(hr)) hr = info->GetRefTypeInfo(interface_ref, &interface_info);
    if (FAILED(hr)) return hr;
    info = interface_info;
  }
  Microsoft::WRL::ComPtr<IUnknown> standard;
  // The null outer object means no aggregation: the dispatch has its own identity and reference
  // count, and As then asks it for IDispatch.
  hr = CreateStdDispatch(nullptr, methods, info.Get(), &standard);
  if (FAILED(hr)) return hr;
  return standard.As(out);
}

HRESULT TypedQueryInterface(IUnknown* methods, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
  *object = methods;
  methods->AddRef();
  return S_OK;
}

// Each RefView sets just the type and the pointer. The view owns nothing, so it must not outlive
// the variable it points to.
VARIANT RefView(short* value) {
  VARIANT v;
  V_VT(&v) = VT_I2 | VT_BYREF;
  V_I2REF(&v) = value;
  return v;
}

VARIANT RefView(double* value) {
  VARIANT v;
  V_VT(&v) = VT_R8 | VT_BYREF;
  V_R8REF(&v) = value;
  return v;
}

VARIANT RefView(VARIANT* value) {
  VARIANT v;
  V_VT(&v) = VT_VARIANT | VT_BYREF;
  V_VARIANTREF(&v) = value;
  return v;
}

}  // namespace standin
