#pragma once
// The last word of a program that cannot go on: a message box in plain words, then exit code 1.
#include "platform/win/windows_api.h"

#include <string>

namespace platform::win {

[[noreturn]] void ReportFailureAndExit(HWND owner, const std::string& program_name,
                                       const std::string& message);

}  // namespace platform::win
