#pragma once
// A box's standard accessible object with the box's caption as its name. Everything else (role,
// state, value, focus, location, navigation) is the standard object's own answer.
#include "platform/win/windows_api.h"
#include <ole2.h>
#include <oleacc.h>

#include <string>

namespace platform::win {

// Takes a reference to `standard`; the result holds one reference for the caller, or is nullptr
// when there is no memory for it.
IAccessible* MakeNamedAccessible(IAccessible* standard, const std::wstring& name);

// How many of these objects the process holds now. Each screen reader's question makes one, and
// its last Release, the reader's or the marshaller's, must end it.
long LiveNamedAccessibles();

}  // namespace platform::win
