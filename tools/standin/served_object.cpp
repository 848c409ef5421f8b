// SPDX-License-Identifier: MIT
#include "tools/standin/served_object.h"

#include <utility>

#include "tools/standin/identity.h"

namespace standin {

// Implements the IUnknown and IDispatch side of an object whose members come from a fixed table, a
// typed dispatch or both. A client turns a name into an id in GetIDsOfNames, which also remembers
// the spelling it used. Invoke finds that spelling again by id, screens the request and passes it
// to the derived class's Call. Names are compared with only A to Z folded, so other letters must
// match exactly. The object starts with one reference and deletes itself when Release drops the
// last.
static wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

HRESULT FillException(EXCEPINFO* excep, const std::wstring& description, HRESULT scode) {
  if (excep) {
    // Zeroing leaves pfnDeferredFillIn null, so the receiver does not call through a stray
    // pointer. The two strings set below become the receiver's to free.
    ZeroMemory(excep, sizeof *excep);
    excep->bstrSource = SysAllocString(kDisplayName);
    excep->bstrDescription = SysAllocString(description.c_str());
    excep->scode = scode;
  }
  return DISP_E_EXCEPTION;
}

ServedObject::ServedObject(std::vector<Member> members) : members_(std::move(members)) {}

HRESULT STDMETHODCALLTYPE ServedObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ServedObject::AddRef() { return ++refs_; }

ULONG STDMETHODCALLTYPE ServedObject::Release() {
  // Kept in a local because refs_ no longer exists once the object has deleted itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE ServedObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ServedObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE ServedObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                      LCID lcid, DISPID* ids) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids) return E_POINTER;
  if (count == 0) return S_OK;
  const std::wstring asked = names[0] ? names[0] : L"";
  if (typed_) {
    // When this lookup fails, the member table below is tried and every entry of ids is written
    // afresh.
    const HRESULT typed_hr = typed_->GetIDsOfNames(riid, names, count, lcid, ids);
    if (SUCCEEDED(typed_hr)) {
      sent_names_[ids[0]] = asked;
      return typed_hr;
    }
  }
  HRESULT hr = S_OK;
  ids[0] = DISPID_UNKNOWN;
  for (const auto& m : members_) {
    if (SameName(asked, m.name)) {
      ids[0] = m.id;
      sent_names_[m.id] = asked;
      break;
    }
  }
  if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  // Our methods have no named parameters.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE ServedObject::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                               DISPPARAMS* params, VARIANT* result,
                                               EXCEPINFO* excep, UINT* arg_err) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (params && params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;

  const Member* member = nullptr;
  for (const auto& m : members_)
    if (m.id == id) member = &m;
  // With a typed dispatch an id missing from the table still goes on to Call, since the table does
  // not list typed members.
  if (!member && !typed_) return DISP_E_MEMBERNOTFOUND;
  // A typed member's flags and named arguments are oleaut32's to judge.
  if (member) {
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    if (params && params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
  }

  // Empty for a typed member called by an id the client did not ask for by name.
  const auto sent = sent_names_.find(id);
  const std::wstring name = sent != sent_names_.end() ? sent->second : member ? member->name : L"";

  VARIANT local;
  VariantInit(&local);
  VARIANT* out = result ? result : &local;
  // The caller's result counts as uninitialised, so it is set to empty rather than cleared, which
  // could free a garbage pointer.
  if (result) VariantInit(result);
  const HRESULT hr = Call(id, name, DispArgs(params, lcid, flags), out, excep, arg_err);
  // Frees a result the caller did not ask for; when it did ask, local is still empty and this does
  // nothing.
  VariantClear(&local);
  return hr;
}

}  // namespace standin
