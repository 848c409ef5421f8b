// SPDX-License-Identifier: MIT
#include "tools/bench/floor/floor_binding.h"

#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "tools/drive/variant_values.h"
#include "tools/standin/identity.h"

namespace floor_program {
namespace {

using drive::variant_values::I2;
using drive::variant_values::RefI2;
using drive::variant_values::RefR8;

// One call by name, as a late-bound client makes it: the name looked up on every call.
bool Call(IDispatch* target, const wchar_t* name, std::initializer_list<VARIANT> args,
          VARIANT* result) {
  // Done before anything can fail, so callers may clear the result whatever this returns.
  VariantInit(result);
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  // The copy is shallow: by-reference arguments still point at the caller's variables, so answers
  // arrive there despite the reordering.
  std::vector<VARIANT> reversed(args.begin(), args.end());  // DISPPARAMS takes the last first
  std::reverse(reversed.begin(), reversed.end());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return SUCCEEDED(target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result, nullptr,
                                  nullptr));
}

struct Exchange {
  short mode = 0, split = 0;
  double rx = 0, tx = 0;
};

bool ReadFrequency(IDispatch* entry, Exchange& x) {
  VARIANT result;
  bool ok = Call(entry, L"getlogfrequency",
                 {RefI2(&x.mode), RefR8(&x.rx), RefR8(&x.tx), RefI2(&x.split)}, &result);
  VariantClear(&result);
  return ok;
}

bool ReadBand(IDispatch* entry) {
  VARIANT result;
  bool ok = Call(entry, L"getband", {}, &result);
  VariantClear(&result);
  return ok;
}

}  // namespace

LoggerBinding::~LoggerBinding() { Replace(nullptr, nullptr); }

// Takes over one reference to each object without AddRef. If the same objects come back, the new
// references keep them alive through the releases here.
void LoggerBinding::Replace(IDispatch* document, IDispatch* entry) {
  if (entry_ != nullptr) entry_->Release();
  if (document_ != nullptr) document_->Release();
  document_ = document;
  entry_ = entry;
}

// The earlier binding is let go only once both new pointers are in hand; a failure on the way
// leaves it in place.
bool LoggerBinding::Bind() {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(standin::kProgId, &clsid))) return false;
  IUnknown* running = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &running))) return false;
  IDispatch* document = nullptr;
  HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&document));
  running->Release();
  if (FAILED(hr)) return false;
  VARIANT got;
  // radio_ goes by reference, so a value the logger writes into it is sent with the next binding.
  if (!Call(document, L"GetEntry", {RefI2(&radio_)}, &got) || got.vt != VT_DISPATCH ||
      got.pdispVal == nullptr) {
    VariantClear(&got);
    document->Release();
    return false;
  }
  Replace(document, got.pdispVal);  // takes the entry's reference from `got`
  return true;
}

// Stops at the first step that fails. The qualified name is needed because this method hides the
// free function ReadBand.
bool LoggerBinding::ReadBand() {
  Exchange x;
  return Bind() && ReadFrequency(entry_, x) && floor_program::ReadBand(entry_);
}

bool LoggerBinding::Push(double khz) {
  if (!Bind()) return false;
  Exchange x;
  VARIANT pushed;
  // Needed because the chain below can stop before Call has initialised it, and it is cleared
  // either way.
  VariantInit(&pushed);
  const bool ok =
      ReadFrequency(entry_, x) && floor_program::ReadBand(entry_) &&
      Call(entry_, L"SetLogFrequencyEx", {I2(0), RefR8(&khz), RefR8(&khz), I2(0)}, &pushed) &&
      ReadFrequency(entry_, x) && floor_program::ReadBand(entry_);
  VariantClear(&pushed);
  return ok;
}

}  // namespace floor_program
