// SPDX-License-Identifier: MIT
#pragma once
// Where the process looks for the DLLs it loads after start.

namespace platform::win {

// The station's folder is writable by other programs, and Windows looks for a DLL loaded by name
// in the program's own folder first: a DLL planted there under the name of one the system loads
// later (uxtheme.dll, version.dll) would run inside the program. This keeps such loads to the
// system folder. Windows without SetDefaultDllDirectories (Vista, 7 without its 2011 loader
// update) drops at least the current directory from the search. Call before anything else.
void KeepDllSearchToSystemFolder();

}  // namespace platform::win
