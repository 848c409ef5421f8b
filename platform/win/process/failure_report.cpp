// SPDX-License-Identifier: MIT
#include "platform/win/process/failure_report.h"

#include <new>
#include <stdexcept>

#include "platform/win/text_convert.h"

namespace platform::win {

const char* const kUnexpectedFailure =
    "Start the program again, and if this comes back, report it with what you were doing. An "
    "unexpected error stopped the program.";

namespace {

constexpr const char* kReportIt =
    "Start the program again, and if this comes back, report it with these words. ";

}  // namespace

std::string FailureText(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    return "Close some other programs, then start this one again. It ran out of memory.";
  }
  if (dynamic_cast<const std::logic_error*>(&failure) != nullptr) {
    return kReportIt + std::string("An internal error stopped the program: ") + failure.what();
  }
  return failure.what();
}

void ReportFailureAndExit(HWND owner, const std::string& program_name, const std::string& message) {
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  // Every last word says that the program closes, after what to do and what happened.
  const std::string text = message + "\n\n" + program_name + " will close.";
  MessageBoxW(owner, Widen(text).c_str(), Widen(program_name).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  ExitProcess(1);
}

}  // namespace platform::win
