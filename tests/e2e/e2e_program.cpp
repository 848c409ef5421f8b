#include "e2e_program.h"

#include <stdexcept>

#include <thread>
#include <vector>

namespace e2e {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring WinePath(const std::string& unix_path) {
  std::wstring path = Widen(unix_path);
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return unix_path.rfind('/', 0) == 0 ? L"Z:" + path : path;
}

namespace {

void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring full = dir + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static int counter = 0;
  for (;;) {
    path_ = std::wstring(temp) + L"station-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

void ScratchDir::WriteFrequency(const std::string& text) const {
  const std::wstring next = File(L"ft1000file.new");
  HANDLE file = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool whole = file != INVALID_HANDLE_VALUE &&
                     WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
                               nullptr) &&
                     written == text.size();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!whole) {
    throw std::runtime_error("the next text of ft1000file could not be written: error " +
                             std::to_string(GetLastError()));
  }
  // A program that has the file open at this moment may hold the rename off; a real writer
  // tries again, and so does this one.
  if (!WaitUntil([&] {
        return MoveFileExW(next.c_str(), File(L"ft1000file").c_str(),
                           MOVEFILE_REPLACE_EXISTING) != 0;
      })) {
    throw std::runtime_error("ft1000file could not be replaced: error " +
                             std::to_string(GetLastError()));
  }
}

void ScratchDir::RewriteFrequencyInPlace(const std::string& text) const {
  // The program may hold the file open for a moment; the writer retries like a real one would.
  const bool written = WaitUntil([&] {
    HANDLE file = CreateFileW(File(L"ft1000file").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(file);
    return ok && done == text.size();
  });
  if (!written) throw std::runtime_error("ft1000file could not be rewritten");
}

void ScratchDir::RemoveFrequency() const { DeleteFileW(File(L"ft1000file").c_str()); }

Program::Program(const std::wstring& exe, const std::wstring& working_dir,
                 const std::wstring& caption)
    : caption_(caption) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + exe + L"\"";
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      working_dir.c_str(), &startup, &process_)) {
    process_ = {};
  }
}

Program::~Program() {
  if (process_.hProcess) {
    if (Running()) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

namespace {

struct WindowSearch {
  DWORD process_id;
  const wchar_t* class_name;  // nullptr: any
  const wchar_t* caption;     // nullptr: any
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != search->process_id || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t text[256];
  if (search->class_name) {
    GetClassNameW(hwnd, text, 256);
    if (std::wstring(text) != search->class_name) return TRUE;
  }
  if (search->caption) {
    GetWindowTextW(hwnd, text, 256);
    if (std::wstring(text) != search->caption) return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

HWND FindProcessWindow(DWORD pid, const wchar_t* class_name, const wchar_t* caption) {
  WindowSearch search{pid, class_name, caption};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowText(HWND hwnd) {
  wchar_t buffer[4096];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                           static_cast<UINT>(kPatience.count()), &length)) {
    return "<no answer>";
  }
  return Narrow(std::wstring(buffer, length));
}

}  // namespace

bool Program::WaitForWindow(std::chrono::milliseconds deadline) {
  if (!process_.hProcess) return false;
  return WaitUntil([&] {
    window_ = FindProcessWindow(process_.dwProcessId, nullptr, caption_.c_str());
    return window_ != nullptr;
  }, deadline);
}

std::string Program::Text(int id) const { return WindowText(Control(id)); }

bool Program::WaitForText(int id, const std::string& expected,
                          std::chrono::milliseconds deadline) const {
  return WaitUntil([&] { return Text(id) == expected; }, deadline);
}

void Program::SetText(int id, const std::string& text) const {
  std::wstring wide = Widen(text);
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                           SMTO_NORMAL, static_cast<UINT>(kPatience.count()), &result)) {
    throw std::runtime_error("the window did not take the text \"" + text + "\"");
  }
}

void Program::Click(int id) const {
  PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(Control(id)));
}

void Program::CloseWindow() const { PostMessageW(window_, WM_CLOSE, 0, 0); }

HWND Program::FindMessageBox() const {
  return FindProcessWindow(process_.dwProcessId, L"#32770", nullptr);
}

std::optional<std::string> Program::WaitForMessageBox(std::chrono::milliseconds deadline) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindMessageBox()) != nullptr; }, deadline)) {
    return std::nullopt;
  }
  // The message text is the dialog's static control with id 0xFFFF.
  std::string text;
  WaitUntil([&] {
    text = WindowText(GetDlgItem(box, 0xFFFF));
    return !text.empty();
  });
  return text;
}

void Program::AnswerMessageBox() {
  HWND box = FindMessageBox();
  if (box) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

bool Program::Running() const {
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::WaitForExit(std::chrono::milliseconds deadline) {
  if (!process_.hProcess) return std::nullopt;
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(deadline.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

}  // namespace e2e
