// SPDX-License-Identifier: MIT
#pragma once
// <windows.h> for code that also sees the platform seams: winbase.h defines an empty macro
// Yield() for 16-bit compatibility, which would swallow LoopHost::Yield.
#include <windows.h>

#ifdef Yield
#undef Yield
#endif
