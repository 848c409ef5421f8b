// SPDX-License-Identifier: MIT
#pragma once
// Text forms of VARIANTs as they appear in the journal and the state line.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>

namespace standin {

std::string Utf8(const wchar_t* text, size_t length);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// Shortest text that reads back to the same double: 2304100, 144100.55.
std::string FormatDouble(double value);

// The VARTYPE without VT_BYREF: I2, R8, BSTR, VARIANT, ...
std::string KindName(VARTYPE vt);

// The value alone ("6", "6.5", "\"abc\""); empty for EMPTY, NULL and a
// non-null DISPATCH/UNKNOWN. By-reference variants are read through.
std::string ValueText(const VARIANT& v);

// "<KIND> <value>", or just "<KIND>" when there is no value: "I2 6", "EMPTY".
// A by-reference variant reads "I2 byref 6".
std::string KindAndValue(const VARIANT& v);

// One argument of a call: "I2 byref 1", "R8 byval 123.5",
// "VARIANT byref EMPTY" (the variant pointed to is shown after "byref").
std::string FormatArg(const VARIANT& v);

}  // namespace standin
