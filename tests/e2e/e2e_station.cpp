// SPDX-License-Identifier: MIT
#include "e2e_station.h"

#include <shellapi.h>

#include <cstddef>
#include <iterator>
#include <stdexcept>

#include "tools/drive/wine_path.h"

namespace e2e {
namespace {

// One COM apartment for the whole test program, as the programs themselves have. The test reads
// other windows' pixels as they are, so it must not be scaled for dpi itself.
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

// Runs during static initialization, before main can start the tests; the constant exists only to
// make that call. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace

std::wstring StandinExe() { return drive::HostPath(Widen(STANDIN_EXE)); }

namespace {

// Own and Typed start the same executable, and Typed and PeerTyped add the same dispatch option:
// LoggerExe and LoggerOptions each split the three values differently.
enum class Logger { Own, Typed, PeerTyped };

// Reads the process's own command line, so main need not hand its arguments on. When both options
// are given, the later one wins; with neither, the choice stays Own.
Logger LoggerChosen() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  Logger chosen = Logger::Own;
  // Starts at 1 to skip the program's name. A null argv, when the line could not be split, leaves
  // the default standing.
  for (int i = 1; argv && i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--logger=typed") chosen = Logger::Typed;
    if (arg == L"--logger=peer-typed") chosen = Logger::PeerTyped;
  }
  LocalFree(argv);
  return chosen;
}

}  // namespace

std::wstring LoggerExe() {
  if (LoggerChosen() != Logger::PeerTyped) return StandinExe();
  const std::string peer = PEER_STANDIN_EXE;
  if (peer.empty()) throw std::runtime_error("no stand-in of the other architecture was given");
  return drive::HostPath(Widen(peer));
}

// The leading space matters, because StartStandin appends this straight to its arguments: "--band
// 6 --rx 14074" becomes "--band 6 --rx 14074 --dispatch typed".
std::wstring LoggerOptions() { return LoggerChosen() == Logger::Own ? L"" : L" --dispatch typed"; }
std::wstring VanticExe() { return drive::HostPath(Widen(VANTIC_EXE)); }
std::wstring OstrelExe() { return drive::HostPath(Widen(OSTREL_EXE)); }

void StationTest::TearDown() {
  StopStandin();
  unregistered.reset();
}

void StationTest::MakeLoggerMissing(bool installed) {
  StopStandin();
  // An earlier guard must go before a new one is made. Otherwise the new one would save the
  // already emptied registration, and the old one, destroyed by the assignment below, would put
  // the logger back.
  unregistered.reset();
  if (installed) {
    StartStandin();  // the stand-in registers itself as it starts; the entry stays after it quits
    StopStandin();
  } else {
    unregistered = std::make_unique<ScopedLoggerUnregistered>();
  }
}

// 0x800401F3 is CO_E_CLASSSTRING, a ProgID that is not registered; 0x800401E3 is MK_E_UNAVAILABLE,
// no running object to attach to.
std::string MissingLoggerMessage(const std::string& program, bool installed) {
  if (!installed) {
    return "Install the logger on this computer, or run its registration again, then start " +
           program +
           " again. No logger is installed: nothing is registered as \"writelog.document\" on "
           "this computer. Error 0x800401F3\n\n" +
           program + " will close.";
  }
  return "Start the logger, then start " + program +
         " again. No running logger was found: nothing is registered as \"writelog.document\" in "
         "the running object table. The logger and " +
         program +
         " must run at the same level, both as administrator or neither. Error 0x800401E3\n\n" +
         program + " will close.";
}

StandinClient& StationTest::StartStandin(const std::wstring& args) {
  standin = std::make_unique<StandinClient>(LoggerExe(), args + LoggerOptions());
  return *standin;
}

void StationTest::StopStandin() {
  if (standin) standin->Quit();
  standin.reset();
}

std::unique_ptr<Program> StationTest::Start(const std::wstring& exe, const std::wstring& caption,
                                            const std::wstring& folder,
                                            const std::wstring& environment) {
  auto program = std::make_unique<Program>(exe, folder.empty() ? dir.path() : folder, caption, L"",
                                           environment);
  // An EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that returns a value.
  // The caller gets the program even when its window never came.
  EXPECT_TRUE(program->WaitForWindow()) << "no window with the caption " << Narrow(caption);
  return program;
}

void StationTest::WaitForReads(const Program& program, int reads) {
  // The bound is inclusive: for 2 reads it presses Tab three times, which leaves two gaps between
  // keys with a read in each.
  for (int key = 0; key <= reads; ++key) {
    // Without a focus to start from, the second wait would end as soon as any control got the
    // focus, whether or not Tab was taken.
    ASSERT_TRUE(WaitUntil([&] { return program.Focus() != nullptr; }))
        << "no control has the focus";
    HWND from = program.Focus();
    program.PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return program.Focus() != from; })) << "Tab was not taken";
  }
}

std::vector<std::string> StationTest::JournalSince(std::size_t mark) {
  std::vector<std::string> journal = standin->Journal();
  if (mark >= journal.size()) return {};
  return {journal.begin() + static_cast<std::ptrdiff_t>(mark), journal.end()};
}

int StationTest::CountCalls(const std::string& prefix, std::size_t mark) {
  int count = 0;
  for (const std::string& line : JournalSince(mark)) {
    if (line.rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

std::string StationTest::WaitForCall(const std::string& prefix, std::size_t mark, int count,
                                     std::chrono::milliseconds deadline) {
  std::string last;
  WaitUntil(
      [&] {
        int seen = 0;
        for (const std::string& line : JournalSince(mark)) {
          if (line.rfind(prefix, 0) == 0) {
            ++seen;
            last = line;
          }
        }
        return seen >= count;
      },
      deadline);
  // Counted again because a timed-out wait may leave a match in `last` although too few came. With
  // more matches than asked for, the newest seen is returned, not the one numbered `count`.
  return CountCalls(prefix, mark) >= count ? last : "";
}

std::string Dump(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

}  // namespace e2e

namespace e2e {

ScopedUserSetting::ScopedUserSetting(const wchar_t* key, const wchar_t* name,
                                     const std::wstring& text)
    : key_(key), name_(name) {
  // Must come before the write, or the test's own value would be saved as the old one.
  Remember();
  RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

ScopedUserSetting::ScopedUserSetting(const wchar_t* key, const wchar_t* name, DWORD number)
    : key_(key), name_(name) {
  Remember();
  RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &number, sizeof number);
}

void ScopedUserSetting::Remember() {
  DWORD size = 0;
  existed_ = RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY, &type_,
                          nullptr, &size) == ERROR_SUCCESS;
  if (!existed_) return;
  old_.resize(size);
  // RRF_NOEXPAND keeps references such as %PATH% as they were written, so the destructor does not
  // put back their expansion.
  RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type_,
               old_.data(), &size);
}

ScopedUserSetting::~ScopedUserSetting() {
  if (existed_) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), type_, old_.data(),
                    static_cast<DWORD>(old_.size()));
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str());
  }
}

namespace {

// kLoggerKey is these first two joined. Deleting goes through the pair, saving and restoring
// through the full paths, so they must change together.
const wchar_t kClassesKey[] = L"Software\\Classes";
const wchar_t kLoggerName[] = L"writelog.document";
const wchar_t kLoggerKey[] = L"Software\\Classes\\writelog.document";
const wchar_t kLoggerClsidKey[] = L"Software\\Classes\\writelog.document\\CLSID";
// The stand-in registers itself in both registry views, and a stand-in of the other architecture
// (the cross-architecture tests start one) writes them as its own build sees them: a logger is
// missing only when neither view has it.
const REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

std::optional<std::wstring> DefaultValue(const wchar_t* key, REGSAM view) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t text[256] = {};
  // Holds back one character of the zeroed buffer, so a value stored without its terminator still
  // ends: at most 255 characters are read, and a longer value counts as none.
  DWORD size = sizeof text - sizeof(wchar_t), type = 0;
  const LSTATUS rc =
      RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(opened);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(text);
}

void SetDefaultValue(const wchar_t* key, REGSAM view, const std::optional<std::wstring>& text) {
  // A value that was absent when saved creates no key on restoring.
  if (!text) return;
  HKEY created = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | view, nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                 static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
  RegCloseKey(created);
}

void DeleteLoggerKey(REGSAM view) {
  HKEY classes = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClassesKey, 0, KEY_ALL_ACCESS | view, &classes) !=
      ERROR_SUCCESS) {
    return;
  }
  // Takes the CLSID subkey along with the ProgID key.
  RegDeleteTreeW(classes, kLoggerName);
  RegCloseKey(classes);
}

}  // namespace

ScopedLoggerUnregistered::ScopedLoggerUnregistered() {
  // Both views are saved before either is deleted: where they share a key, deleting it in one
  // would leave nothing to save from the other.
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    saved_[i] = {DefaultValue(kLoggerKey, kViews[i]), DefaultValue(kLoggerClsidKey, kViews[i])};
  }
  for (REGSAM view : kViews) DeleteLoggerKey(view);
}

ScopedLoggerUnregistered::~ScopedLoggerUnregistered() {
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    SetDefaultValue(kLoggerKey, kViews[i], saved_[i].name);
    SetDefaultValue(kLoggerClsidKey, kViews[i], saved_[i].clsid);
  }
}

}  // namespace e2e
