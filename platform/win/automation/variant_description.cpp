// SPDX-License-Identifier: MIT
#include "platform/win/automation/variant_description.h"

#include <oleauto.h>

#include <charconv>

#include "platform/win/scoped_win.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"

namespace platform::win {

namespace {

// The shortest text that reads back as the same double, independent of the locale.
std::string NumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string DescribeDirect(const VARIANT& value) {
  const VARTYPE type = V_VT(&value);
  if ((type & VT_ARRAY) != 0) return "an array";
  switch (type) {
    case VT_EMPTY: return "nothing";
    case VT_NULL: return "no value (Null)";
    case VT_BSTR: {
      const BSTR text = V_BSTR(&value);
      return "the text \"" + Narrow(text != nullptr ? text : L"", SysStringLen(text)) + "\"";
    }
    case VT_BOOL: return V_BOOL(&value) != VARIANT_FALSE ? "the value True" : "the value False";
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return V_UNKNOWN(&value) != nullptr ? "an object" : "an empty object reference";
    case VT_ERROR:
      return "the error value " + ErrorCodeText(static_cast<unsigned long>(V_ERROR(&value)));
    default: break;
  }
  ScopedVariant number;
  if (SUCCEEDED(VariantChangeType(number.Get(), const_cast<VARIANT*>(&value), 0, VT_R8))) {
    return "the number " + NumberText(V_R8(number.Get()));
  }
  return "a value of variant type " + std::to_string(type);
}

}  // namespace

std::string DescribeVariant(const VARIANT& value) {
  if ((V_VT(&value) & VT_BYREF) == 0) return DescribeDirect(value);
  ScopedVariant direct;
  if (FAILED(VariantCopyInd(direct.Get(), const_cast<VARIANT*>(&value)))) {
    return "a reference to an unreadable value";
  }
  return DescribeDirect(direct.Value());
}

}  // namespace platform::win
