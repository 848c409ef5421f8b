// SPDX-License-Identifier: MIT
#include "tools/standin/variant_ops.h"

#include <utility>

namespace standin {

// Gives a VARIANT a single owner and converts values on their way in and out of a call's
// arguments. ReadDouble, ReadLong and ReadString all go through ReadAs, which copies through any
// reference and then converts, and they write their result only on success. StoreInto works the
// other way, from a value into the variable that a by-reference argument points to. What a wrapper
// holds is freed by its destructor, so code that hands contents on must leave the wrapper empty.
Variant::Variant(const VARIANT& other) {
  VariantInit(&v_);
  VariantCopy(&v_, const_cast<VARIANT*>(&other));
}

Variant::Variant(Variant&& other) noexcept {
  v_ = other.v_;
  // Both sides now hold the same BSTR or interface pointer; emptying the source keeps its
  // destructor from freeing it a second time.
  VariantInit(&other.v_);
}

Variant& Variant::operator=(const Variant& other) {
  // Without this test, self-assignment would clear the value before copying it.
  if (this != &other) {
    VariantClear(&v_);
    VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(&v_);
    v_ = other.v_;
    VariantInit(&other.v_);
  }
  return *this;
}

Variant Variant::I2(short value) {
  Variant v;
  V_VT(&v.v_) = VT_I2;
  V_I2(&v.v_) = value;
  return v;
}

Variant Variant::I4(long value) {
  Variant v;
  V_VT(&v.v_) = VT_I4;
  V_I4(&v.v_) = value;
  return v;
}

Variant Variant::R8(double value) {
  Variant v;
  V_VT(&v.v_) = VT_R8;
  V_R8(&v.v_) = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  V_VT(&v.v_) = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a stored true shows as -1 in the journal text.
  V_BOOL(&v.v_) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::Str(const std::wstring& value) {
  Variant v;
  V_VT(&v.v_) = VT_BSTR;
  // The explicit length keeps embedded null characters.
  V_BSTR(&v.v_) = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  return v;
}

Variant Variant::Dispatch(IDispatch* value) {
  Variant v;
  V_VT(&v.v_) = VT_DISPATCH;
  V_DISPATCH(&v.v_) = value;
  // Balances the Release that VariantClear makes when the wrapper dies; a null pointer is stored
  // as is.
  if (value) value->AddRef();
  return v;
}

// The target is overwritten without being cleared, so it must not own anything on entry.
void Variant::MoveTo(VARIANT* target) {
  *target = v_;
  VariantInit(&v_);
}

HRESULT ReadAs(const VARIANT& arg, VARTYPE type, Variant* out) {
  Variant plain;
  // Follows VT_BYREF, so the conversion below works on a plain value and the caller's argument
  // stays untouched.
  HRESULT hr = VariantCopyInd(plain.get(), const_cast<VARIANT*>(&arg));
  if (FAILED(hr)) return hr;
  Variant converted;
  hr = VariantChangeTypeEx(converted.get(), plain.get(), LOCALE_INVARIANT, 0, type);
  if (FAILED(hr)) return hr;
  *out = std::move(converted);
  return S_OK;
}

HRESULT ReadDouble(const VARIANT& arg, double* out) {
  Variant v;
  HRESULT hr = ReadAs(arg, VT_R8, &v);
  if (SUCCEEDED(hr)) *out = V_R8(&v.ref());
  return hr;
}

HRESULT ReadLong(const VARIANT& arg, long* out) {
  Variant v;
  HRESULT hr = ReadAs(arg, VT_I4, &v);
  if (SUCCEEDED(hr)) *out = V_I4(&v.ref());
  return hr;
}

HRESULT ReadString(const VARIANT& arg, std::wstring* out) {
  Variant v;
  HRESULT hr = ReadAs(arg, VT_BSTR, &v);
  if (SUCCEEDED(hr)) {
    BSTR s = V_BSTR(&v.ref());
    // A null BSTR counts as an empty string.
    out->assign(s ? s : L"", s ? SysStringLen(s) : 0);
  }
  return hr;
}

HRESULT StoreInto(VARIANT& arg, const VARIANT& value) {
  const VARTYPE vt = V_VT(&arg);
  // S_FALSE passes SUCCEEDED, so a caller that must know whether anything was written has to
  // compare with S_OK.
  if (!(vt & VT_BYREF)) return S_FALSE;
  if (V_BYREF(&arg) == nullptr) return E_POINTER;
  const VARTYPE base = vt & ~VT_BYREF;

  if (base == VT_VARIANT) {
    VARIANT* inner = V_VARIANTREF(&arg);
    // The value must not live inside this variant, since it is cleared before the copy. The new
    // value keeps its own type here.
    HRESULT hr = VariantClear(inner);
    if (FAILED(hr)) return hr;
    return VariantCopyInd(inner, const_cast<VARIANT*>(&value));
  }

  Variant plain;
  HRESULT hr = VariantCopyInd(plain.get(), const_cast<VARIANT*>(&value));
  if (FAILED(hr)) return hr;
  Variant c;
  // Converting before writing leaves the caller's variable unchanged on failure: I2 6 reaches an
  // R8 as 6.0, while 70000 does not fit an I2 and returns an error.
  hr = VariantChangeTypeEx(c.get(), plain.get(), LOCALE_INVARIANT, 0, base);
  if (FAILED(hr)) return hr;
  VARIANT& cv = *c.get();

  switch (base) {
    case VT_I1: *V_I1REF(&arg) = V_I1(&cv); break;
    case VT_UI1: *V_UI1REF(&arg) = V_UI1(&cv); break;
    case VT_I2: *V_I2REF(&arg) = V_I2(&cv); break;
    case VT_UI2: *V_UI2REF(&arg) = V_UI2(&cv); break;
    case VT_I4: *V_I4REF(&arg) = V_I4(&cv); break;
    case VT_UI4: *V_UI4REF(&arg) = V_UI4(&cv); break;
    case VT_INT: *V_INTREF(&arg) = V_INT(&cv); break;
    case VT_UINT: *V_UINTREF(&arg) = V_UINT(&cv); break;
    case VT_I8: *V_I8REF(&arg) = V_I8(&cv); break;
    case VT_UI8: *V_UI8REF(&arg) = V_UI8(&cv); break;
    case VT_R4: *V_R4REF(&arg) = V_R4(&cv); break;
    case VT_R8: *V_R8REF(&arg) = V_R8(&cv); break;
    case VT_DATE: *V_DATEREF(&arg) = V_DATE(&cv); break;
    case VT_CY: *V_CYREF(&arg) = V_CY(&cv); break;
    case VT_BOOL: *V_BOOLREF(&arg) = V_BOOL(&cv); break;
    case VT_ERROR: *V_ERRORREF(&arg) = V_ERROR(&cv); break;
    case VT_BSTR:
      // The old string belongs to the argument and would leak if its pointer were just replaced.
      SysFreeString(*V_BSTRREF(&arg));
      *V_BSTRREF(&arg) = V_BSTR(&cv);
      V_VT(&cv) = VT_EMPTY;  // ownership went to the caller's BSTR
      break;
    // Reached when the conversion worked but the type has no case above, such as VT_DISPATCH.
    default: return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

}  // namespace standin
