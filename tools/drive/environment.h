// SPDX-License-Identifier: MIT
#pragma once
// What the shell that started a driver told it through the environment.
#include <string>

namespace drive {

// The variable's value, "" when it is unset or empty.
std::wstring EnvironmentText(const wchar_t* name);
// The variable's value as a whole positive number, 0 when it is unset or is not one.
long EnvironmentNumber(const wchar_t* name);

}  // namespace drive
