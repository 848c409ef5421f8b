// SPDX-License-Identifier: MIT
#include "tools/bench/windows/folder_watch.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "platform/win/scoped_win.h"
#include "tools/drive/environment.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/wait_until.h"

namespace bench {

// Watches a folder through a Linux program and turns its log into latencies. FolderWatch starts
// the watcher with Unix paths from UnixPath and waits for its log to hold something; Events parses
// that log, and SplitLatency pairs the rewrites, reads and pushes in it. The log file is the only
// way back from the watcher, and a stop file is the way to it. UnixPath relies on a function that
// Wine's kernel32 exports and Windows' own does not.
std::string UnixPath(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) throw std::runtime_error("not running under Wine");
  char* unix_path = to_unix(path.c_str());
  if (unix_path == nullptr) throw std::runtime_error("no Unix path for " + drive::Narrow(path));
  std::string result = unix_path;
  // Wine allocates the returned path on the process heap and leaves freeing it to the caller, so
  // it is copied first.
  HeapFree(GetProcessHeap(), 0, unix_path);
  return result;
}

// An empty file and one that cannot be opened both give "", which lets callers poll for a file
// that another process has yet to create or fill. Sharing everything lets the writer go on
// meanwhile.
std::string ReadText(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  CloseHandle(file);
  return text;
}

// The command is taken by value because CreateProcessW may write into the buffer it is given.
void StartLinuxProgram(const std::wstring& program, std::wstring command) {
  // The child's standard handles are the null device's, never this driver's: Wine hands a Linux
  // child the file behind each, and a driver whose output had not been written yet lost it.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const platform::win::ScopedHandle null(
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = null.Get();
  PROCESS_INFORMATION process{};
  if (!null || !CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process)) {
    throw std::runtime_error("cannot start " + drive::Narrow(program));
  }
  // Closing these handles does not end the program; it runs on its own, and callers learn of its
  // progress from the files it writes.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

FolderWatch::FolderWatch(const std::wstring& folder)
    : folder_(folder), output_(folder + L"\\watch.log") {
  const std::wstring watcher = drive::EnvironmentText(L"STATION_FILE_WATCH");
  if (watcher.empty()) throw std::runtime_error("STATION_FILE_WATCH is not set");
  // Wine starts a Linux program given by its Unix path as it starts a Windows one.
  StartLinuxProgram(watcher, L"\"" + watcher + L"\" \"" + drive::Widen(UnixPath(folder)) +
                                 L"\" \"" + drive::Widen(UnixPath(folder)) + L"/watch.log\"");
  // The first text in the log shows that the watcher is running, so a caller changes the folder
  // only after this constructor returns.
  if (!drive::WaitUntil([&] { return !ReadText(output_).empty(); })) {
    throw std::runtime_error("the folder watcher did not start");
  }
}

FolderWatch::~FolderWatch() {
  // The file's presence is the whole message, so it is closed empty at once. The destructor does
  // not wait for the watcher to end.
  HANDLE stop = CreateFileW((folder_ + L"\\stop-watch").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (stop != INVALID_HANDLE_VALUE) CloseHandle(stop);
}

// The whole log is read and parsed again on each call, so a later result repeats the earlier
// events.
std::vector<FolderEvent> FolderWatch::Events() const {
  std::vector<FolderEvent> events;
  std::istringstream in(ReadText(output_));
  std::string text;
  while (std::getline(in, text)) {
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) continue;
    FolderEvent event;
    // The stamps are nanoseconds: "1500000 read" becomes a read at 1.5 ms.
    event.ms = std::strtod(text.substr(0, space).c_str(), nullptr) / 1e6;
    const std::size_t second = text.find(' ', space + 1);
    // Without a second space the count is npos and the rest of the text is taken. Only a line
    // event keeps what follows, spaces included.
    event.what = text.substr(space + 1, second == std::string::npos ? second : second - space - 1);
    if (event.what == "line" && second != std::string::npos) event.line = text.substr(second + 1);
    events.push_back(event);
  }
  return events;
}

// For a write closed at 100, a read at 180, a push at 183 and reads at 430 and 680, wait gets 80,
// handling 3, cycle 250 twice and quiet_cycle 250 once, for the stretch after 430.
LatencySplit SplitLatency(const std::vector<FolderEvent>& events) {
  LatencySplit split;
  // -1 stands for not seen yet, or already used up.
  double rewritten = -1, read_new = -1, last_read = -1;
  bool pushed_since_read = false;
  for (const FolderEvent& e : events) {
    if (e.what == "line" && drive::IsPush(e.line)) pushed_since_read = true;
    if (e.what == "read") {
      if (last_read >= 0) split.cycle.push_back(e.ms - last_read);
      if (last_read >= 0 && !pushed_since_read) split.quiet_cycle.push_back(e.ms - last_read);
      last_read = e.ms;
      pushed_since_read = false;
      // Only the first read after a rewrite counts as the one that took the new text; later ones
      // before the push just add cycles.
      if (rewritten >= 0 && read_new < 0) {
        read_new = e.ms;
        split.wait.push_back(read_new - rewritten);
      }
    } else if (e.what == "closed-write") {
      rewritten = e.ms;
      read_new = -1;
    } else if (e.what == "line" && read_new >= 0 && drive::IsPush(e.line)) {
      split.handling.push_back(e.ms - read_new);
      // Clearing both keeps a further push from being counted until another rewrite has been read.
      rewritten = read_new = -1;
    }
  }
  return split;
}

}  // namespace bench
