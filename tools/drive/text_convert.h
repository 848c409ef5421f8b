// SPDX-License-Identifier: MIT
#pragma once
// UTF-8, as the drivers and the journal speak it, to and from Windows' UTF-16: the programs' own
// routines, so that the drivers and the programs convert alike.
#include "platform/win/text_convert.h"

namespace drive {

using platform::win::Narrow;
using platform::win::Widen;

}  // namespace drive
