// SPDX-License-Identifier: MIT
#pragma once
// A hand-written IDispatch: a fixed table of member names, matched without
// regard to case, and one virtual Call per Invoke.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The arguments of one Invoke in the order the client wrote them; IDispatch
// hands them over last argument first.
class DispArgs {
 public:
  DispArgs(DISPPARAMS* params, LCID lcid, WORD flags)
      : params_(params), lcid_(lcid), flags_(flags) {}
  UINT size() const { return params_ ? params_->cArgs : 0; }
  VARIANT& operator[](UINT i) const { return params_->rgvarg[params_->cArgs - 1 - i]; }
  // Index into rgvarg of argument i, as puArgErr wants it.
  UINT RawIndex(UINT i) const { return params_->cArgs - 1 - i; }
  // The Invoke as it came, for handing it on to another dispatch.
  DISPPARAMS* params() const { return params_; }
  LCID lcid() const { return lcid_; }
  WORD flags() const { return flags_; }

 private:
  DISPPARAMS* params_;
  LCID lcid_;
  WORD flags_;
};

struct Member {
  DISPID id;
  const wchar_t* name;
};

// Case-insensitive comparison for ASCII member names.
bool SameName(const std::wstring& a, const std::wstring& b);

// Fills excep, with the stand-in as its source, and returns DISP_E_EXCEPTION.
HRESULT FillException(EXCEPINFO* excep, const std::wstring& description, HRESULT scode);

// With a typed dispatch (typed_logger.h), the names it knows are looked up there, by oleaut32; the
// member table then holds only the object's own other methods. A call of either kind still
// reaches Call, which hands a typed one on to the typed dispatch.
class ServedObject : public IDispatch {
 public:
  explicit ServedObject(std::vector<Member> members);
  ServedObject(const ServedObject&) = delete;
  ServedObject& operator=(const ServedObject&) = delete;
  virtual ~ServedObject() = default;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                   UINT* arg_err) override;

 protected:
  void UseTypedDispatch(Microsoft::WRL::ComPtr<IDispatch> typed) { typed_ = std::move(typed); }
  IDispatch* typed() const { return typed_.Get(); }

  // result is never null (a local stands in when the caller wants none)
  // and arrives VT_EMPTY; arg_err may be null.
  virtual HRESULT Call(DISPID id, const std::wstring& sent_name, const DispArgs& args,
                       VARIANT* result, EXCEPINFO* excep, UINT* arg_err) = 0;

 private:
  std::atomic<ULONG> refs_{1};
  std::vector<Member> members_;
  // The spelling the client last asked for, per member: the journal shows
  // names the way the client wrote them.
  std::map<DISPID, std::wstring> sent_names_;
  Microsoft::WRL::ComPtr<IDispatch> typed_;
};

}  // namespace standin
