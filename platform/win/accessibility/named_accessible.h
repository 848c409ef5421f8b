// SPDX-License-Identifier: MIT
#pragma once
// A box's standard accessible object with the box's caption as its name. Everything else (role,
// state, value, focus, location, navigation) is the standard object's own answer.
//
// Why a proxy of our own: Windows documents a shorter way, Dynamic Annotation, in which the box's
// name is set once through IAccPropServices::SetHwndPropStr(box, OBJID_CLIENT, CHILDID_SELF,
// PROPID_ACC_NAME, caption) and oleacc answers it for the standard object, about fifteen lines
// with no WM_GETOBJECT of ours. Wine 8's oleacc answers E_NOTIMPL there, so under Wine, where the
// programs are tested and where stations run them, the boxes would stay nameless. The proxy
// works alike on both. Keep it unless every Wine the station uses annotates.
#include "platform/win/windows_api.h"
#include <ole2.h>
#include <oleacc.h>

#include <string>

namespace platform::win {

// Takes a reference to `standard`; the result holds one reference for the caller, or is nullptr
// when there is no memory for it.
IAccessible* MakeNamedAccessible(IAccessible* standard, const std::wstring& name);

}  // namespace platform::win
