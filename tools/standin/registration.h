// SPDX-License-Identifier: MIT
#pragma once
// The stand-in's registry entries, so that clients find it by the logger's identifier.
#include <string>

namespace standin {

// Writes the ProgID and CLSID keys under HKLM\Software\Classes (Wine does not
// merge per-user classes into HKCR). Returns an error text, empty on success.
std::wstring RegisterProgId();

}  // namespace standin
