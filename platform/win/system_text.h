// SPDX-License-Identifier: MIT
#pragma once
// The system's own words for an error code (a Win32 error or an HRESULT).
#include <string>

namespace platform::win {

// FormatMessage's text without its trailing line break; empty when the system has none.
std::string SystemWords(unsigned long code);

// FormatMessage's text without its trailing line break; a fallback when the system has none.
std::string SystemText(unsigned long code);

// "error 0x800401E3": the code as the documentation and search engines spell it.
std::string ErrorCodeText(unsigned long code);

// The system's text with the code after it, "Operation unavailable (error 0x800401E3)"; only
// "Error 0x800401E3" when the system has no text for it, so that the code is given once.
std::string SystemTextAndCode(unsigned long code);

}  // namespace platform::win
