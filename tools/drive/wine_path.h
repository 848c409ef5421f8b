// SPDX-License-Identifier: MIT
#pragma once
// Paths handed over from the Linux side: ctest and the scripts give Unix paths, which a Windows
// program under Wine reaches through the Z: drive, Wine's view of the Unix root.
#include <string>

namespace drive {

bool RunningUnderWine();

// Under Wine, a Unix absolute path ("/tmp/x") as Windows calls take it ("Z:\tmp\x"); any other
// path, and every path outside Wine, as given.
std::wstring HostPath(const std::wstring& path);

}  // namespace drive
