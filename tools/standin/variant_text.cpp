// SPDX-License-Identifier: MIT
#include "tools/standin/variant_text.h"

#include <charconv>
#include <cstdio>

#include "tools/standin/variant_ops.h"

namespace standin {

// Turns VARIANTs into text and strings between UTF-16 and UTF-8. FormatArg and KindAndValue put
// the type from KindName before the value from ValueText, and Join leaves out the blank when there
// is no value. ValueText reads through references, and for a reference to a VARIANT it calls back
// into KindAndValue so that the inner type shows too. Floating-point values go through to_chars,
// so the user's locale does not change the output.
std::string Utf8(const wchar_t* text, size_t length) {
  // The Windows call treats a length of 0 as an error, so empty text is answered here.
  if (length == 0) return {};
  // The first call only measures, the second fills. With an explicit length no terminator is
  // counted: a lone "é" gives n = 2.
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

std::wstring Wide(const std::string& utf8) {
  // A zero length would be an error here too.
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string FormatDouble(double value) {
  char buf[64];
  // Without a precision, to_chars picks the shorter of fixed and scientific form, so 100000
  // becomes "1e+05". It writes no terminator, hence the end pointer below.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Kept apart from FormatDouble because widening shows digits the float never had: 0.1f gives "0.1"
// here but "0.10000000149011612" as a double.
static std::string FormatFloat(float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string KindName(VARTYPE vt) {
  vt &= ~VT_BYREF;
  // The element type follows the word: VT_ARRAY | VT_I2 reads "ARRAY I2".
  if (vt & VT_ARRAY) return "ARRAY " + KindName(vt & ~VT_ARRAY);
  switch (vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I1: return "I1";
    case VT_UI1: return "UI1";
    case VT_I2: return "I2";
    case VT_UI2: return "UI2";
    case VT_I4: return "I4";
    case VT_UI4: return "UI4";
    case VT_INT: return "INT";
    case VT_UINT: return "UINT";
    case VT_I8: return "I8";
    case VT_UI8: return "UI8";
    case VT_R4: return "R4";
    case VT_R8: return "R8";
    case VT_CY: return "CY";
    case VT_DATE: return "DATE";
    case VT_BSTR: return "BSTR";
    case VT_DISPATCH: return "DISPATCH";
    case VT_UNKNOWN: return "UNKNOWN";
    case VT_ERROR: return "ERROR";
    case VT_BOOL: return "BOOL";
    case VT_VARIANT: return "VARIANT";
    case VT_DECIMAL: return "DECIMAL";
    // Other types show their number, so VT_RECORD, which is 36, reads "VT36".
    default: return "VT" + std::to_string(vt);
  }
}

std::string ValueText(const VARIANT& arg) {
  if (V_VT(&arg) & VT_BYREF) {
    // Must come before the reads below, which follow the pointer.
    if (V_BYREF(&arg) == nullptr) return "<null>";
    // A reference to a variant holding I2 6 yields "I2 6", which FormatArg turns into "VARIANT
    // byref I2 6".
    if ((V_VT(&arg) & ~VT_BYREF) == VT_VARIANT) return KindAndValue(*V_VARIANTREF(&arg));
    Variant plain;
    if (FAILED(VariantCopyInd(plain.get(), const_cast<VARIANT*>(&arg)))) return "<unreadable>";
    // The copy no longer carries VT_BYREF, so this recursion goes one level deep.
    return ValueText(plain.ref());
  }
  const VARIANT& v = arg;
  switch (V_VT(&v)) {
    case VT_EMPTY:
    case VT_NULL: return {};
    case VT_I1: return std::to_string(static_cast<int>(V_I1(&v)));
    case VT_UI1: return std::to_string(V_UI1(&v));
    case VT_I2: return std::to_string(V_I2(&v));
    case VT_UI2: return std::to_string(V_UI2(&v));
    case VT_I4: return std::to_string(V_I4(&v));
    case VT_UI4: return std::to_string(V_UI4(&v));
    case VT_INT: return std::to_string(V_INT(&v));
    case VT_UINT: return std::to_string(V_UINT(&v));
    case VT_I8: return std::to_string(V_I8(&v));
    case VT_UI8: return std::to_string(V_UI8(&v));
    case VT_R4: return FormatFloat(V_R4(&v));
    case VT_R8: return FormatDouble(V_R8(&v));
    case VT_DATE: return FormatDouble(V_DATE(&v));
    // A currency value is an integer scaled by 10000: 65000 stands for 6.5.
    case VT_CY: return FormatDouble(static_cast<double>(V_CY(&v).int64) / 10000.0);
    case VT_BOOL: return std::to_string(V_BOOL(&v));
    case VT_BSTR: {
      BSTR s = V_BSTR(&v);
      // The quotes tell an empty string, shown as "", from EMPTY, which has no value text.
      return "\"" + Utf8(s ? s : L"", s ? SysStringLen(s) : 0) + "\"";
    }
    case VT_ERROR: {
      char buf[16];
      // Shown in hex, as such codes are usually written: an omitted optional argument reads
      // 0x80020004.
      std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(V_ERROR(&v)));
      return buf;
    }
    case VT_DISPATCH: return V_DISPATCH(&v) ? std::string() : "null";
    case VT_UNKNOWN: return V_UNKNOWN(&v) ? std::string() : "null";
    default: {
      Variant text;
      // Catches types such as VT_DECIMAL. Where no string conversion exists the value stays empty
      // and only the type name appears.
      if (SUCCEEDED(VariantChangeTypeEx(text.get(), const_cast<VARIANT*>(&v), LOCALE_INVARIANT, 0,
                                        VT_BSTR))) {
        BSTR s = V_BSTR(&text.ref());
        return Utf8(s ? s : L"", s ? SysStringLen(s) : 0);
      }
      return {};
    }
  }
}

static std::string Join(std::string head, const std::string& value) {
  if (!value.empty()) {
    head += ' ';
    head += value;
  }
  return head;
}

std::string KindAndValue(const VARIANT& v) {
  std::string head = KindName(V_VT(&v));
  // KindName drops the reference flag, so it is added back here.
  if (V_VT(&v) & VT_BYREF) head += " byref";
  return Join(head, ValueText(v));
}

std::string FormatArg(const VARIANT& v) {
  const bool byref = (V_VT(&v) & VT_BYREF) != 0;
  return Join(KindName(V_VT(&v)) + (byref ? " byref" : " byval"), ValueText(v));
}

}  // namespace standin
