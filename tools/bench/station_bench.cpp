// Figures of the real programs beside the logger stand-in, for ./run bench. It only prints them:
// one line per figure, "ROW<TAB>figure<TAB>value<TAB>how measured", and its progress on stderr.
//
//   station_bench STANDIN VANTIC OSTREL [--quick] [--only latency|idle|scaling|stability]
//
// Each part starts its own station in a scratch folder: the stand-in (band 6) writing its journal
// to a file, and copies of the programs, so that each copy's path names its Linux process.
//   latency    readings written at random moments; time until the stand-in journals the push
//   idle       processor time of both programs polling an unchanged file, and the wineserver's
//   scaling    Vantic polling unchanged files of 10 B to 16 MiB: processor time per cycle,
//              memory, and how long its window takes to answer
//   stability  memory and handles of both programs after 1 and after 10 minutes of a file that
//              changes four times a second
//
// Wine 8 does not fill in GetProcessTimes, PrivateUsage or GetProcessHandleCount for another
// process (they read 0), so processor time and private memory come from Linux's /proc through
// Wine's Z: drive, and handle counts from NtQuerySystemInformation. The working set is
// K32GetProcessMemoryInfo's.
#include <windows.h>
#include <winternl.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e_program.h"
#include "standin_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using e2e::Narrow;

constexpr int kVanticText1 = 1001, kVanticText2 = 1002;
constexpr int kOstrelText1 = 2001;
const std::string kPushPrefix = "SetLogFrequencyEx(";

struct Options {
  std::wstring standin, vantic, ostrel;
  bool quick = false;
  std::string only;
};

void Row(const std::string& figure, const std::string& value, const std::string& how) {
  std::printf("ROW\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), how.c_str());
  std::fflush(stdout);
}

void Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "bench: ");
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  va_end(args);
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Waits for the time given while answering this thread's window messages: the COM apartment
// has a hidden window, and a broadcast must not wait on us.
void PumpFor(Clock::duration duration) {
  auto end = Clock::now() + duration;
  for (;;) {
    auto now = Clock::now();
    if (now >= end) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max<long long>(left, 1)),
                              QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

// --- the Linux side of a Wine process, through the Z: drive --------------------------------

std::string ReadWhole(const std::wstring& path) {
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

std::vector<std::wstring> Entries(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (!name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos) {
      names.push_back(name);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// The Linux process whose command line holds `text`; 0 when there is none.
int FindLinuxProcess(const std::string& text) {
  for (const std::wstring& pid : Entries(L"Z:\\proc")) {
    std::string line = ReadWhole(L"Z:\\proc\\" + pid + L"\\cmdline");
    if (line.find(text) != std::string::npos) return std::stoi(pid);
  }
  return 0;
}

// Fields of /proc/<pid>/stat after the command name; field n of proc(5) is [n - 3].
std::vector<std::string> StatFields(const std::string& stat) {
  std::vector<std::string> fields;
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return fields;
  std::string rest = stat.substr(at + 1), field;
  for (char c : rest) {
    if (c == ' ' || c == '\n') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

long ClockTicks() {
  static const long ticks = [] {
    // The shell passes getconf CLK_TCK; Linux gives 100 everywhere we run.
    wchar_t text[32];
    DWORD n = GetEnvironmentVariableW(L"STATION_CLK_TCK", text, 32);
    long value = n > 0 && n < 32 ? std::wcstol(text, nullptr, 10) : 0;
    return value > 0 ? value : 100L;
  }();
  return ticks;
}

// utime + stime of a /proc stat line, in seconds.
double StatSeconds(const std::string& stat) {
  std::vector<std::string> f = StatFields(stat);
  if (f.size() < 13) return -1;
  return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(ClockTicks());
}

struct CpuSample {
  double stat_s = -1;                     // utime + stime of the process, in ticks
  std::map<std::wstring, double> thread_s;  // each thread's schedstat run time, in ns
  double windows_s = -1;                  // what GetProcessTimes says
};

CpuSample SampleCpu(int pid, HANDLE process) {
  CpuSample s;
  if (process) {
    FILETIME created, ended, kernel, user;
    if (GetProcessTimes(process, &created, &ended, &kernel, &user)) {
      ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}};
      ULARGE_INTEGER u{{user.dwLowDateTime, user.dwHighDateTime}};
      s.windows_s = static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
    }
  }
  if (pid == 0) return s;
  std::wstring base = L"Z:\\proc\\" + std::to_wstring(pid);
  s.stat_s = StatSeconds(ReadWhole(base + L"\\stat"));
  for (const std::wstring& tid : Entries(base + L"\\task")) {
    std::string sched = ReadWhole(base + L"\\task\\" + tid + L"\\schedstat");
    if (sched.empty()) continue;
    s.thread_s[tid] = std::stod(sched) / 1e9;
  }
  return s;
}

// Processor time between two samples, from the threads' schedstat (nanoseconds): what each
// thread alive at the end ran since the first sample, or since it started. A thread that ended
// in between takes its last part with it; the process's stat (clock ticks, which keep ended
// threads' time) is given beside it as a check.
double CpuBetween(const CpuSample& a, const CpuSample& b, std::string* source) {
  if (a.stat_s < 0 || b.stat_s < 0 || b.thread_s.empty()) {
    *source = "not measured (no /proc entry found)";
    return std::nan("");
  }
  double total = 0;
  int ended = 0;
  for (const auto& [tid, seconds] : b.thread_s) {
    auto before = a.thread_s.find(tid);
    total += seconds - (before == a.thread_s.end() ? 0 : before->second);
  }
  for (const auto& entry : a.thread_s) ended += b.thread_s.count(entry.first) == 0;
  *source = "/proc/<pid>/task/*/schedstat over " + std::to_string(b.thread_s.size()) +
            " threads (" + std::to_string(ended) + " ended meanwhile; /proc/<pid>/stat ticks say " +
            Fixed((b.stat_s - a.stat_s) * 1e3, 0) + " ms)";
  return total;
}

std::string WindowsCpuNote(const CpuSample& a, const CpuSample& b) {
  if (a.windows_s < 0 || b.windows_s < 0) return "GetProcessTimes failed";
  return "GetProcessTimes says " + Fixed((b.windows_s - a.windows_s) * 1e3, 0) + " ms";
}

struct MemorySample {
  double working_set_kib = -1;   // K32GetProcessMemoryInfo
  double private_usage_kib = -1; // K32GetProcessMemoryInfo, 0 under Wine for another process
  double private_kib = -1;       // /proc/<pid>/smaps_rollup Private_Clean + Private_Dirty
  long handles = -1;             // NtQuerySystemInformation
  long reported_handles = -1;    // GetProcessHandleCount
};

long HandleCount(DWORD process_id) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG length = 0;
    NTSTATUS status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(),
                                               static_cast<ULONG>(buffer.size()), &length);
    if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, length + 65536));
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  std::size_t at = 0;
  for (;;) {
    auto* p = reinterpret_cast<SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
    if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(p->UniqueProcessId)) == process_id) {
      return static_cast<long>(p->HandleCount);
    }
    if (p->NextEntryOffset == 0) return -1;
    at += p->NextEntryOffset;
  }
}

double PrivateKiB(int pid) {
  if (pid == 0) return -1;
  std::string rollup = ReadWhole(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\smaps_rollup");
  if (rollup.empty()) return -1;
  double total = 0;
  for (const char* key : {"Private_Clean:", "Private_Dirty:"}) {
    std::size_t at = rollup.find(key);
    if (at != std::string::npos) total += std::stod(rollup.substr(at + std::string(key).size()));
  }
  return total;
}

MemorySample SampleMemory(HANDLE process, DWORD process_id, int pid) {
  MemorySample m;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
    m.working_set_kib = static_cast<double>(counters.WorkingSetSize) / 1024;
    m.private_usage_kib = static_cast<double>(counters.PrivateUsage) / 1024;
  }
  m.private_kib = PrivateKiB(pid);
  m.handles = HandleCount(process_id);
  DWORD count = 0;
  if (GetProcessHandleCount(process, &count)) m.reported_handles = static_cast<long>(count);
  return m;
}

std::string MiB(double kib) { return kib < 0 ? "n/a" : Fixed(kib / 1024, 1) + " MiB"; }

// --- a station of our own ------------------------------------------------------------------

// One of the programs, started from a copy in the scratch folder.
struct Watched {
  std::string name;
  std::unique_ptr<e2e::Program> program;
  HANDLE process = nullptr;
  DWORD process_id = 0;
  int linux_pid = 0;

  ~Watched() {
    program.reset();  // ends it
    if (process) CloseHandle(process);
  }
  CpuSample Cpu() const { return SampleCpu(linux_pid, process); }
  MemorySample Memory() const { return SampleMemory(process, process_id, linux_pid); }
  HWND window() const { return program->window(); }
};

// Follows the stand-in's journal file as it grows.
class JournalFile {
 public:
  explicit JournalFile(const std::wstring& path) : path_(path) {}
  ~JournalFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  // The complete lines added since the last call.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines;
    if (file_ == INVALID_HANDLE_VALUE) {
      file_ = CreateFileW(path_.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) return lines;
    }
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file_, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      pending_.append(buffer, read);
    }
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(pending_.substr(start, end - start));
    }
    pending_.erase(0, start);
    return lines;
  }

 private:
  std::wstring path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string pending_;
};

bool IsPush(const std::string& line) { return line.rfind(kPushPrefix, 0) == 0; }
bool IsPushOf(const std::string& line, const std::string& khz) {
  return line.rfind("SetLogFrequencyEx(I2 byval 0, R8 byref " + khz + ",", 0) == 0;
}

class Station {
 public:
  explicit Station(const Options& options)
      : options_(options), journal_(dir_.File(L"journal.txt")) {
    standin_ = std::make_unique<StandinClient>(
        options.standin, L"--band 6 --rx 14074 --journal \"" + dir_.File(L"journal.txt") + L"\"");
  }
  ~Station() {
    programs_.clear();
    standin_->Quit();
  }

  Watched& StartVantic() {
    return Start(options_.vantic, L"vantic.exe", L"Vantic Interface", "Vantic");
  }
  Watched& StartOstrel() { return Start(options_.ostrel, L"ostrel.exe", L"Form1", "Ostrel"); }

  const e2e::ScratchDir& dir() const { return dir_; }
  JournalFile& journal() { return journal_; }
  StandinClient& standin() { return *standin_; }

  // Writes a temporary file and renames it over ft1000file, so that no reader sees a part.
  void Replace(const std::string& text) const { dir_.WriteFrequency(text); }

  // Waits until a push of `khz` has been journalled and Set Rig has shown it in Vantic's Text2.
  void WaitForPush(const Watched& vantic, const std::string& khz) {
    bool pushed = e2e::WaitUntil([&] {
      for (const std::string& line : journal_.NewLines()) {
        if (IsPushOf(line, khz)) return true;
      }
      return false;
    }, 60s);
    if (!pushed || !vantic.program->WaitForText(kVanticText2, khz, 60s)) {
      throw std::runtime_error("Vantic did not push " + khz);
    }
  }

 private:
  Watched& Start(const std::wstring& exe, const wchar_t* copy_name, const wchar_t* caption,
                 const char* name) {
    const std::wstring copy = dir_.File(copy_name);
    if (!CopyFileW(exe.c_str(), copy.c_str(), FALSE)) {
      throw std::runtime_error("cannot copy " + Narrow(exe));
    }
    auto watched = std::make_unique<Watched>();
    watched->name = name;
    watched->program = std::make_unique<e2e::Program>(copy, dir_.path(), caption);
    if (!watched->program->WaitForWindow()) {
      throw std::runtime_error(std::string(name) + " showed no window");
    }
    GetWindowThreadProcessId(watched->window(), &watched->process_id);
    watched->process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                                   watched->process_id);
    watched->linux_pid = FindLinuxProcess(Narrow(copy));
    if (watched->linux_pid == 0) Note("no /proc entry found for %s", Narrow(copy).c_str());
    programs_.push_back(std::move(watched));
    return *programs_.back();
  }

  Options options_;
  e2e::ScratchDir dir_;
  JournalFile journal_;
  std::unique_ptr<StandinClient> standin_;
  std::vector<std::unique_ptr<Watched>> programs_;
};

// How long the window takes to answer WM_GETTEXT; negative when not within 5 s.
double AnswerMs(HWND window) {
  wchar_t buffer[64];
  DWORD_PTR length = 0;
  auto start = Clock::now();
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 5000, &length)) {
    return -1;
  }
  return Ms(Clock::now() - start);
}

// --- the parts -----------------------------------------------------------------------------

double Percentile(std::vector<double> sorted, double p) {  // nearest rank
  std::sort(sorted.begin(), sorted.end());
  std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

// Follows Vantic's Set Rig sequences in the journal as the lines arrive: GetEntry starts one,
// the getband after the push ends it.
class SetRigWatch {
 public:
  void Take(const std::vector<std::string>& lines, Clock::time_point seen) {
    for (const std::string& line : lines) {
      if (line.rfind("GetEntry(", 0) == 0) {
        busy_ = true;
        pushed_ = false;
        started_ = seen;
      } else if (IsPush(line)) {
        pushed_ = true;
        up_to_push.push_back(Ms(seen - started_));
      } else if (pushed_ && line.rfind("getband(", 0) == 0) {
        busy_ = false;
        pushed_ = false;
        whole.push_back(Ms(seen - started_));
      }
      ++lines_;
    }
  }
  bool busy() const { return busy_; }
  long lines() const { return lines_; }

  std::vector<double> up_to_push, whole;  // ms from the GetEntry line

 private:
  bool busy_ = false, pushed_ = false;
  Clock::time_point started_;
  long lines_ = 0;
};

std::string Spread(const std::vector<double>& ms) {
  if (ms.empty()) return "none";
  return "median " + Fixed(Percentile(ms, 0.5), 0) + " ms, 99th " +
         Fixed(Percentile(ms, 0.99), 0) + " ms, max " + Fixed(Percentile(ms, 1.0), 0) + " ms";
}

void Latency(const Options& options) {
  const int readings = options.quick ? 50 : 250;
  const unsigned seed = 20240611;
  Note("latency: %d readings", readings);
  Station station(options);
  Watched& vantic = station.StartVantic();
  station.Replace("2820000\r\n");
  station.WaitForPush(vantic, "2304200");
  PumpFor(500ms);  // Set Rig of the first reading is over
  station.journal().NewLines();

  std::mt19937 random(seed);
  std::uniform_int_distribution<int> gap_ms(0, 600);
  std::vector<double> latency, while_idle, while_busy;
  SetRigWatch watch;
  int missed = 0, other_pushes = 0;
  long polls = 0;
  double polling_ms = 0;
  auto last_poll = Clock::now();
  // Reads the journal file, then waits the polling interval.
  auto poll = [&] {
    auto lines = station.journal().NewLines();
    watch.Take(lines, Clock::now());
    Sleep(2);
    auto now = Clock::now();
    polling_ms += Ms(now - last_poll);
    last_poll = now;
    ++polls;
    return lines;
  };
  for (int i = 1; i <= readings; ++i) {
    // The gap is spent following the journal, so that it is known whether Vantic is still busy
    // with the reading before when this one is written.
    auto write_at = Clock::now() + std::chrono::milliseconds(gap_ms(random));
    while (Clock::now() < write_at) poll();
    const std::string khz = std::to_string(2304200 + i);
    const std::string text = std::to_string(2820000 + 100 * i) + "\r\n";
    const bool busy = watch.busy();
    auto start = Clock::now();
    station.dir().RewriteFrequencyInPlace(text);  // as the radio program's writer does
    bool found = false;
    while (!found && Clock::now() < start + 10s) {
      for (const std::string& line : poll()) {
        if (IsPushOf(line, khz)) {
          found = true;
          double ms = Ms(Clock::now() - start);
          latency.push_back(ms);
          (busy ? while_busy : while_idle).push_back(ms);
        } else if (IsPush(line)) {
          ++other_pushes;  // a reading caught half written, pushed on its own
        }
      }
    }
    if (!found) ++missed;
  }
  if (latency.empty()) throw std::runtime_error("no push was seen");
  const std::string how =
      std::to_string(latency.size()) + " readings rewritten in place at random moments (gaps " +
      "0-600 ms, seed " + std::to_string(seed) + "), from just before the rewrite to the push " +
      "line in the stand-in's journal file, read every " + Fixed(polling_ms / polls, 1) +
      " ms on average; cadence bound 250 ms (one sleep), plus the read and the push";
  Row("push latency, median", Fixed(Percentile(latency, 0.5), 0) + " ms", how);
  Row("push latency, 90th percentile", Fixed(Percentile(latency, 0.9), 0) + " ms", "as above");
  Row("push latency, 99th percentile", Fixed(Percentile(latency, 0.99), 0) + " ms", "as above");
  Row("push latency, maximum", Fixed(Percentile(latency, 1.0), 0) + " ms",
      "as above; " + std::to_string(missed) + " readings not pushed within 10 s, " +
          std::to_string(other_pushes) + " extra pushes of a half-written file");
  Row("push latency, reading written while Vantic idled", Spread(while_idle),
      std::to_string(while_idle.size()) + " of the readings: Vantic's Set Rig for the reading " +
          "before had ended (its last getband journalled)");
  Row("push latency, reading written during Set Rig", Spread(while_busy),
      std::to_string(while_busy.size()) + " of the readings: Set Rig for the reading before " +
          "still running, so its rest comes first");
  Row("Set Rig up to the push", Spread(watch.up_to_push),
      "from the GetEntry journal line (GetEntry done) to the SetLogFrequencyEx line");
  Row("Set Rig whole", Spread(watch.whole),
      "from the GetEntry journal line to the getband line after the push");
}

// The wineserver's own /proc stat: Wine opens files in the server, so "self" is the server.
double WineserverSeconds(bool* found) {
  std::string stat = ReadWhole(L"Z:\\proc\\self\\stat");
  *found = stat.find("(wineserver") != std::string::npos;
  return *found ? StatSeconds(stat) : 0;
}

void Idle(const Options& options) {
  const auto duration = options.quick ? 20s : 60s;
  const double seconds = std::chrono::duration<double>(duration).count();
  Note("idle: %.0f s", seconds);
  Station station(options);
  station.Replace("28100000\r\n");
  Watched& vantic = station.StartVantic();
  Watched& ostrel = station.StartOstrel();
  station.WaitForPush(vantic, "2557000");
  if (!ostrel.program->WaitForText(kOstrelText1, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  PumpFor(1s);  // the first cycles' change handling is over
  CpuSample v0 = vantic.Cpu(), o0 = ostrel.Cpu();
  bool server_found = false;
  double server0 = WineserverSeconds(&server_found);
  auto start = Clock::now();
  PumpFor(duration);
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  CpuSample v1 = vantic.Cpu(), o1 = ostrel.Cpu();
  bool server_again = false;
  double server1 = WineserverSeconds(&server_again);
  for (auto [w, a, b] : {std::tuple{&vantic, &v0, &v1}, std::tuple{&ostrel, &o0, &o1}}) {
    std::string source;
    double cpu = CpuBetween(*a, *b, &source);
    Row(w->name + " idle processor time",
        Fixed(cpu * 60 / elapsed * 1e3, 1) + " ms/min (" + Fixed(cpu / elapsed * 100, 3) + " %)",
        "user+kernel over " + Fixed(elapsed, 0) + " s of polling an unchanged 10-byte file, " +
            "both programs running; " + source + "; " + WindowsCpuNote(*a, *b));
  }
  if (server_found && server_again) {
    double cpu = server1 - server0;
    Row("wineserver processor time, same minute",
        Fixed(cpu * 60 / elapsed * 1e3, 0) + " ms/min (" + Fixed(cpu / elapsed * 100, 2) + " %)",
        "/proc/<pid>/stat utime+stime (" + std::to_string(ClockTicks()) +
            " ticks/s); serves both programs, the stand-in and this driver");
  }
}

std::string FileText(std::size_t size) {  // as the native benchmark: "28100000\r\n" repeated
  static const char kLine[] = "28100000\r\n";
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += kLine[text.size() % 10];
  return text;
}

std::string SizeName(std::size_t size) {
  if (size >= (1u << 20)) return std::to_string(size >> 20) + " MiB";
  if (size >= 1024) return std::to_string(size >> 10) + " KiB";
  return std::to_string(size) + " B";
}

void Scaling(const Options& options) {
  const auto duration = options.quick ? 5s : 10s;
  Note("scaling: %lld s per size", static_cast<long long>(duration.count()));
  Station station(options);
  Watched& vantic = station.StartVantic();
  // Each file's reading differs in its first eight characters, so that each is pushed once.
  const std::size_t sizes[] = {10, 1024, 1u << 20, 16u << 20};
  int n = 0;
  for (std::size_t size : sizes) {
    std::string text = FileText(size);
    text[1] = static_cast<char>('1' + n);  // 21100000, 22100000, ...: pushed as 2487000, ...
    const std::string khz = std::to_string(2276000 + (std::stol(text.substr(0, 8)) / 100));
    ++n;
    station.Replace(text);
    station.WaitForPush(vantic, khz);
    PumpFor(600ms);  // the change's own cycle and Set Rig are over
    station.journal().NewLines();
    CpuSample c0 = vantic.Cpu();
    auto start = Clock::now();
    double slowest = 0;
    int probes = 0, over_second = 0, unanswered = 0;
    while (Clock::now() - start < duration) {
      double ms = AnswerMs(vantic.window());
      ++probes;
      if (ms < 0) {
        ++unanswered;
      } else {
        slowest = std::max(slowest, ms);
        if (ms > 1000) ++over_second;
      }
      PumpFor(100ms);
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    CpuSample c1 = vantic.Cpu();
    MemorySample m = vantic.Memory();
    int pushes = 0;
    for (const std::string& line : station.journal().NewLines()) pushes += IsPush(line);
    std::string source;
    double cpu = CpuBetween(c0, c1, &source);
    // A cycle is the 250 ms sleep plus the work: cycles = T / (0.25 + c) and c = cpu / cycles.
    double per_cycle = 0.25 * cpu / (elapsed - cpu);
    double cycles = elapsed / (0.25 + per_cycle);
    const std::string name = SizeName(size);
    Row("Vantic processor time per cycle, " + name + " unchanged",
        Fixed(per_cycle * 1e3, 3) + " ms",
        Fixed(cpu * 1e3, 1) + " ms over " + Fixed(elapsed, 1) + " s / about " + Fixed(cycles, 0) +
            " cycles (estimated: T / (250 ms + per-cycle time)); " + source + "; " +
            std::to_string(pushes) + " pushes meanwhile");
    Row("Vantic memory, " + name + " unchanged",
        "WS " + MiB(m.working_set_kib) + ", private " + MiB(m.private_kib),
        "K32GetProcessMemoryInfo WorkingSetSize; private: /proc smaps_rollup Private_Clean + "
        "Private_Dirty (K32 PrivateUsage reads " + MiB(m.private_usage_kib) + " under Wine)");
    Row("Vantic slowest WM_GETTEXT answer, " + name, Fixed(slowest, 0) + " ms",
        "SendMessageTimeout every 100 ms for " + Fixed(elapsed, 0) + " s: " +
            std::to_string(probes) + " probes, " + std::to_string(over_second) + " over 1 s, " +
            std::to_string(unanswered) + " unanswered in 5 s");
  }
}

void Stability(const Options& options) {
  const auto first = options.quick ? 20s : 60s;
  const auto second = options.quick ? 120s : 600s;
  Note("stability: samples after %lld s and %lld s", static_cast<long long>(first.count()),
       static_cast<long long>(second.count()));
  Station station(options);
  station.Replace("2810000\r\n");
  Watched& vantic = station.StartVantic();
  Watched& ostrel = station.StartOstrel();
  station.WaitForPush(vantic, "2304100");

  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  const e2e::ScratchDir& dir = station.dir();
  auto start = Clock::now();
  std::thread writer([&] {
    // Four readings a second, each different from the one before.
    for (int i = 1; !stop; ++i) {
      std::this_thread::sleep_until(start + i * 250ms);
      dir.RewriteFrequencyInPlace(std::to_string(2820000 + 100 * (i % 1000)) + "\r\n");
      ++written;
    }
  });
  struct Sample {
    MemorySample vantic, ostrel;
  };
  PumpFor(start + first - Clock::now());
  Sample a{vantic.Memory(), ostrel.Memory()};
  Note("stability: first sample taken");
  PumpFor(start + second - Clock::now());
  Sample b{vantic.Memory(), ostrel.Memory()};
  stop = true;
  writer.join();
  int pushes = 0;
  for (const std::string& line : station.journal().NewLines()) pushes += IsPush(line);

  const std::string when = Fixed(std::chrono::duration<double>(first).count() / 60, 1) +
                           " min -> " +
                           Fixed(std::chrono::duration<double>(second).count() / 60, 1) + " min";
  auto kib = [](double before, double after) {
    if (before < 0 || after < 0) return std::string("n/a");
    return Fixed(before, 0) + " -> " + Fixed(after, 0) + " KiB (" +
           (after >= before ? "+" : "") + Fixed(after - before, 0) + ")";
  };
  for (auto [name, x, y] : {std::tuple{"Vantic", &a.vantic, &b.vantic},
                            std::tuple{"Ostrel", &a.ostrel, &b.ostrel}}) {
    Row(std::string(name) + " private memory, " + when, kib(x->private_kib, y->private_kib),
        "/proc smaps_rollup Private_Clean + Private_Dirty; the file changes 4 times a second");
    Row(std::string(name) + " working set, " + when, kib(x->working_set_kib, y->working_set_kib),
        "K32GetProcessMemoryInfo WorkingSetSize");
    Row(std::string(name) + " handles, " + when,
        std::to_string(x->handles) + " -> " + std::to_string(y->handles) + " (" +
            (y->handles >= x->handles ? "+" : "") + std::to_string(y->handles - x->handles) + ")",
        "NtQuerySystemInformation HandleCount (GetProcessHandleCount reads " +
            std::to_string(y->reported_handles) + " under Wine)");
  }
  Row("changes written / pushed, stability run",
      std::to_string(written.load()) + " / " + std::to_string(pushes),
      "a change within the same cycle as the one before is read together with it");
}

int Usage() {
  std::fprintf(stderr,
               "usage: station_bench STANDIN VANTIC OSTREL [--quick] "
               "[--only latency|idle|scaling|stability]\n");
  return 2;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 4) return Usage();
  Options options;
  options.standin = argv[1];
  options.vantic = argv[2];
  options.ostrel = argv[3];
  for (int i = 4; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--quick") {
      options.quick = true;
    } else if (arg == L"--only" && i + 1 < argc) {
      options.only = Narrow(argv[++i]);
    } else {
      return Usage();
    }
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int status = 0;
  const std::pair<const char*, void (*)(const Options&)> parts[] = {
      {"latency", Latency}, {"idle", Idle}, {"scaling", Scaling}, {"stability", Stability}};
  for (const auto& [name, run] : parts) {
    if (!options.only.empty() && options.only != name) continue;
    try {
      run(options);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench: the %s part failed: %s\n", name, e.what());
      status = 1;
    }
  }
  CoUninitialize();
  return status;
}
