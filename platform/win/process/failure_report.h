// SPDX-License-Identifier: MIT
#pragma once
// The last word of a program that cannot go on: a message box in plain words that ends by saying
// the program will close, then exit code 1.
#include "platform/win/windows_api.h"

#include <exception>
#include <string>

namespace platform::win {

// What the report says of an exception. An operating failure says in its own words what went
// wrong; a fault of the program itself (a logic_error, memory exhausted) is told as such, since
// nothing the operator does outside the program mends it.
std::string FailureText(const std::exception& failure);
// What the report says of a failure that is no exception at all.
extern const char* const kUnexpectedFailure;

[[noreturn]] void ReportFailureAndExit(HWND owner, const std::string& program_name,
                                       const std::string& message);

}  // namespace platform::win
