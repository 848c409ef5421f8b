// SPDX-License-Identifier: MIT
#pragma once
// Small helpers around VARIANT: an owning wrapper, value conversion and
// writing into by-reference arguments.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>

namespace standin {

// Owns one VARIANT and clears it on destruction.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  explicit Variant(const VARIANT& other);
  Variant(const Variant& other) : Variant(other.v_) {}
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { VariantClear(&v_); }

  static Variant I2(short value);
  static Variant I4(long value);
  static Variant R8(double value);
  static Variant Bool(bool value);
  static Variant Str(const std::wstring& value);
  static Variant Dispatch(IDispatch* value);  // takes its own reference

  VARIANT* get() { return &v_; }
  const VARIANT& ref() const { return v_; }
  VARTYPE vt() const { return V_VT(&v_); }
  // Hands the contents to the caller; this wrapper is left empty.
  void MoveTo(VARIANT* target);

 private:
  VARIANT v_;
};

// Reads an argument of any type (by value or by reference) as the given
// type. The locale is invariant so "144100.55" always parses the same way.
HRESULT ReadAs(const VARIANT& arg, VARTYPE type, Variant* out);
HRESULT ReadDouble(const VARIANT& arg, double* out);
HRESULT ReadLong(const VARIANT& arg, long* out);
HRESULT ReadString(const VARIANT& arg, std::wstring* out);

// Stores value into a by-reference argument, converted to the argument's
// type; a VT_BYREF|VT_VARIANT argument gets its variant replaced. A by-value
// argument cannot carry anything back and is left alone (S_FALSE).
HRESULT StoreInto(VARIANT& arg, const VARIANT& value);

}  // namespace standin
