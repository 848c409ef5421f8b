// SPDX-License-Identifier: MIT
#pragma once
// Automation values as a driver hands them to a call: by value, or pointing at the caller's own
// variable. The caller clears what it owns (a text) with VariantClear.
//
// The stand-in reads and writes VARIANTs with code of its own (tools/standin/variant_*.cpp) and
// the programs with platform/win's; these share neither, so that one mistake cannot pass
// unnoticed on both sides of a call.
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace drive::variant_values {

// An initialised variant of `type`, its value set by `set_value`.
template <typename SetValue>
VARIANT Made(VARTYPE type, SetValue set_value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = type;
  set_value(v);
  return v;
}

inline VARIANT Text(const std::wstring& text) {
  return Made(VT_BSTR, [&](VARIANT& v) {
    V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  });
}
inline VARIANT I2(short value) {
  return Made(VT_I2, [&](VARIANT& v) { V_I2(&v) = value; });
}
inline VARIANT I4(long value) {
  return Made(VT_I4, [&](VARIANT& v) { V_I4(&v) = value; });
}
inline VARIANT R8(double value) {
  return Made(VT_R8, [&](VARIANT& v) { V_R8(&v) = value; });
}

inline VARIANT RefI2(short* target) {
  return Made(VT_BYREF | VT_I2, [&](VARIANT& v) { V_I2REF(&v) = target; });
}
inline VARIANT RefR8(double* target) {
  return Made(VT_BYREF | VT_R8, [&](VARIANT& v) { V_R8REF(&v) = target; });
}
inline VARIANT RefVariant(VARIANT* target) {
  return Made(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { V_VARIANTREF(&v) = target; });
}

}  // namespace drive::variant_values
