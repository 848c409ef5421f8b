// SPDX-License-Identifier: MIT
#pragma once
// What the shell that started a driver told it through the environment.
#include <initializer_list>
#include <string>

namespace drive {

// The variable's value, "" when it is unset or empty.
std::wstring EnvironmentText(const wchar_t* name);
// The variable's value as a whole positive number, 0 when it is unset or is not one.
long EnvironmentNumber(const wchar_t* name);
// This process's environment without the variables named (compared without regard to case, as
// Windows compares them), as a block for CreateProcessW: NAME=value strings, each ended by a
// NUL, the whole ended by another.
std::wstring EnvironmentWithout(std::initializer_list<const wchar_t*> names);

}  // namespace drive
