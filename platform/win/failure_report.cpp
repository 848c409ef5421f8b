#include "platform/win/failure_report.h"

#include "platform/win/text_convert.h"

namespace platform::win {

void ReportFailureAndExit(HWND owner, const std::string& program_name, const std::string& message) {
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  MessageBoxW(owner, Widen(message).c_str(), Widen(program_name).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  ExitProcess(1);
}

}  // namespace platform::win
