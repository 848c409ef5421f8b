// SPDX-License-Identifier: MIT
// StandinClient::Call owns the values it is handed by value: whichever way a call ends (no
// object, an unknown name, a failed or a good Invoke, with or without a throw), each is cleared.
// An object passed by value shows it: its last reference comes back only when Call lets go.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <stdexcept>
#include <string>

#include "tools/drive/standin_client.h"

namespace {

using drive::StandinClient;

// A dispatch object that counts its references and answers every name and every call as told.
class FakeObject final : public IDispatch {
 public:
  FakeObject(HRESULT names_answer, HRESULT invoke_answer)
      : names_answer_(names_answer), invoke_answer_(invoke_answer) {}
  ULONG refs() const { return refs_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    *ids = 1;
    return names_answer_;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return invoke_answer_;
  }

 private:
  ULONG refs_ = 1;
  HRESULT names_answer_;
  HRESULT invoke_answer_;
};

VARIANT ByValue(FakeObject& object) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = &object;
  object.AddRef();
  return v;
}

TEST(StandinClientCall, ClearsWhatItWasHandedByValueOnEveryPath) {
  enum class Target { None, UnknownNames, FailingInvoke, GoodInvoke };
  struct Case {
    const char* what;
    Target target;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no object", Target::None, E_POINTER},
      {"an unknown name", Target::UnknownNames, DISP_E_UNKNOWNNAME},
      {"a failed call", Target::FailingInvoke, DISP_E_BADPARAMCOUNT},
      {"a good call", Target::GoodInvoke, S_OK},
  };
  for (const Case& c : cases) {
    for (const bool throws : {false, true}) {
      if (throws && SUCCEEDED(c.expected)) continue;  // a good call has nothing to throw
      SCOPED_TRACE(std::string(c.what) + (throws ? ", thrown" : ", answered"));
      FakeObject unknown_names(DISP_E_UNKNOWNNAME, S_OK);
      FakeObject failing_invoke(S_OK, DISP_E_BADPARAMCOUNT);
      FakeObject good_invoke(S_OK, S_OK);
      IDispatch* target = c.target == Target::UnknownNames    ? &unknown_names
                          : c.target == Target::FailingInvoke ? &failing_invoke
                          : c.target == Target::GoodInvoke    ? &good_invoke
                                                              : nullptr;
      FakeObject argument(S_OK, S_OK);
      VARIANT text;
      VariantInit(&text);
      V_VT(&text) = VT_BSTR;
      V_BSTR(&text) = SysAllocString(L"band");
      HRESULT hr = S_OK;
      if (throws) {
        EXPECT_THROW(StandinClient::Call(target, L"getband", {ByValue(argument), text}),
                     std::runtime_error);
      } else {
        VARIANT result = StandinClient::Call(target, L"getband", {ByValue(argument), text}, &hr);
        VariantClear(&result);
        EXPECT_EQ(hr, c.expected);
      }
      EXPECT_EQ(argument.refs(), 1u) << "the argument's reference was let go";
    }
  }
}

}  // namespace
