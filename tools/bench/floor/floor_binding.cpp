// SPDX-License-Identifier: MIT
#include "tools/bench/floor/floor_binding.h"

#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tools/drive/variant_values.h"
#include "tools/standin/identity.h"

namespace floor_program {
namespace {

using drive::variant_values::I2;
using drive::variant_values::RefI2;
using drive::variant_values::RefR8;

// The names one object has answered, as a late-bound client may remember them for that object's
// life (the programs do): a name is looked up once per object.
using KnownNames = std::vector<std::pair<const wchar_t*, DISPID>>;

// One call by name, as a late-bound client makes it.
bool Call(IDispatch* target, const wchar_t* name, std::initializer_list<VARIANT> args,
          VARIANT* result, KnownNames* known = nullptr) {
  // Initialised before anything can fail, so a caller may clear the result whether or not the call
  // went through.
  VariantInit(result);
  DISPID id = 0;
  const auto remembered =
      known == nullptr ? KnownNames::iterator{}
                       : std::find_if(known->begin(), known->end(), [name](const auto& entry) {
                           // Matches by text, not by address. The list keeps only the pointer, so
                           // a remembered name must outlive it; the callers pass literals.
                           return std::wcscmp(entry.first, name) == 0;
                         });
  if (known != nullptr && remembered != known->end()) {
    id = remembered->second;
  } else {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
    if (known != nullptr) known->emplace_back(name, id);
  }
  // The arguments mode, rx, tx, split leave as split, tx, rx, mode. The copies are shallow, so a
  // by-reference one still points at the caller's variable.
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

bool ReadFrequency(IDispatch* entry, Exchange& x, KnownNames& known) {
  VARIANT result;
  bool ok = Call(entry, L"getlogfrequency",
                 {RefI2(&x.mode), RefR8(&x.rx), RefR8(&x.tx), RefI2(&x.split)}, &result, &known);
  VariantClear(&result);
  return ok;
}

bool ReadBand(IDispatch* entry, KnownNames& known, long* band = nullptr) {
  VARIANT result;
  bool ok = Call(entry, L"getband", {}, &result, &known);
  if (ok && band != nullptr) {
    // Converts in place, whatever numeric type the logger answered with. A failed conversion gives
    // false and a band of 0; a failed call leaves `band` untouched.
    ok = SUCCEEDED(VariantChangeType(&result, &result, 0, VT_I4));
    *band = ok ? result.lVal : 0;
  }
  VariantClear(&result);
  return ok;
}

}  // namespace

LoggerBinding::~LoggerBinding() { Replace(nullptr, nullptr); }

// Takes over the caller's references without an AddRef, and lets go of the old pair first.
void LoggerBinding::Replace(IDispatch* document, IDispatch* entry) {
  if (entry_ != nullptr) entry_->Release();
  if (document_ != nullptr) document_->Release();
  document_ = document;
  entry_ = entry;
}

// Members change only at the final Replace, so a failure on the way leaves the previous binding
// held.
bool LoggerBinding::Bind() {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(standin::kProgId, &clsid))) return false;
  IUnknown* running = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &running))) return false;
  IDispatch* document = nullptr;
  HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&document));
  // The document has its own reference from QueryInterface, so this one goes whether or not that
  // succeeded.
  running->Release();
  if (FAILED(hr)) return false;
  VARIANT got;
  if (!Call(document, L"GetEntry", {RefI2(&radio_)}, &got) || got.vt != VT_DISPATCH ||
      got.pdispVal == nullptr) {
    VariantClear(&got);
    document->Release();
    return false;
  }
  Replace(document, got.pdispVal);  // takes the entry's reference from `got`
  return true;
}

// Bind must come first, as it sets `entry_`. The names start empty because their ids belong to the
// entry just bound.
bool LoggerBinding::ReadBand(long* band) {
  Exchange x;
  KnownNames known;
  return Bind() && ReadFrequency(entry_, x, known) && floor_program::ReadBand(entry_, known, band);
}

bool LoggerBinding::Push(double khz) {
  if (!Bind()) return false;
  Exchange x;
  KnownNames known;  // the new entry's
  VARIANT pushed;
  // The chain below can stop before Call initialises this, yet it is cleared either way.
  VariantInit(&pushed);
  // Stops at the first failure. With the names remembered, the five calls on the entry cost three
  // lookups: the read-back reuses the ids of the first two reads.
  const bool ok = ReadFrequency(entry_, x, known) && floor_program::ReadBand(entry_, known) &&
                  Call(entry_, L"SetLogFrequencyEx", {I2(0), RefR8(&khz), RefR8(&khz), I2(0)},
                       &pushed, &known) &&
                  ReadFrequency(entry_, x, known) && floor_program::ReadBand(entry_, known);
  VariantClear(&pushed);
  return ok;
}

}  // namespace floor_program
