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

inline VARIANT Text(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

inline VARIANT I2(short value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I2;
  V_I2(&v) = value;
  return v;
}

inline VARIANT I4(long value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

inline VARIANT R8(double value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_R8;
  V_R8(&v) = value;
  return v;
}

inline VARIANT RefI2(short* target) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BYREF | VT_I2;
  V_I2REF(&v) = target;
  return v;
}

inline VARIANT RefR8(double* target) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BYREF | VT_R8;
  V_R8REF(&v) = target;
  return v;
}

inline VARIANT RefVariant(VARIANT* target) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&v) = target;
  return v;
}

}  // namespace drive::variant_values
