// SPDX-License-Identifier: MIT
#pragma once
// A station on one machine for a test: a scratch folder with ft1000file, the logger stand-in,
// and the programs under test started in that folder.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/drive/journal_lines.h"
#include "tools/drive/program.h"
#include "tools/drive/scratch_dir.h"
#include "tools/drive/standin_client.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/wait_until.h"

namespace e2e {

using namespace std::chrono_literals;

// The tests' vocabulary for driving the station.
using drive::CallNames;
using drive::kPatience;
using drive::kPushPrefix;
using drive::Narrow;
using drive::Program;
using drive::PushLine;
using drive::ScratchDir;
using drive::StandinClient;
using drive::WaitUntil;
using drive::Widen;

std::wstring StandinExe();
// The stand-in StartStandin starts, and the options it adds to its command line. The test program
// chooses them from its own command line: --logger=typed starts this build's stand-in answering
// through the system's dispatch over the logger's typed declaration (--dispatch typed), and
// --logger=peer-typed the other architecture's stand-in so.
std::wstring LoggerExe();
std::wstring LoggerOptions();
std::wstring VanticExe();
std::wstring OstrelExe();

// The architecture this test program and the programs it drives were built for, as the figures
// the tests print name it.
inline const char* const kArch = sizeof(void*) == 8 ? "x64" : "x86";

// Written into a box from outside, so that the program's next write is seen even when it writes
// the text the box held before.
inline const std::string kMarker = "-marker-";

// The whole report a program shows for a station without its logger: not installed, or installed
// (registered as "writelog.document") but not running. Wine has no text of its own for either
// code, so each report ends with the code alone.
std::string MissingLoggerMessage(const std::string& program, bool installed);

// Removes the logger's registration (the ProgID key, in both registry views) while it lives, and
// puts back what was there.
class ScopedLoggerUnregistered {
 public:
  ScopedLoggerUnregistered();
  ~ScopedLoggerUnregistered();
  ScopedLoggerUnregistered(const ScopedLoggerUnregistered&) = delete;
  ScopedLoggerUnregistered& operator=(const ScopedLoggerUnregistered&) = delete;

 private:
  struct Saved {
    std::optional<std::wstring> name, clsid;
  };
  std::array<Saved, 2> saved_;  // the 64-bit view's, then the 32-bit view's
};

class StationTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Leaves the station with no logger running, its registration kept or removed.
  void MakeLoggerMissing(bool installed);

  StandinClient& StartStandin(const std::wstring& args = L"--band 6 --rx 14074");
  void StopStandin();
  // Starts a program in the scratch folder, or in `folder` when one is given, and waits for its
  // window; with `environment` (drive::EnvironmentWithout), in that environment instead of this
  // test's.
  std::unique_ptr<Program> Start(const std::wstring& exe, const std::wstring& caption,
                                 const std::wstring& folder = L"",
                                 const std::wstring& environment = L"");
  std::unique_ptr<Program> StartVantic(const std::wstring& folder = L"",
                                       const std::wstring& environment = L"") {
    return Start(VanticExe(), L"Vantic Interface", folder, environment);
  }
  std::unique_ptr<Program> StartOstrel(const std::wstring& folder = L"",
                                       const std::wstring& environment = L"") {
    return Start(OstrelExe(), L"Form1", folder, environment);
  }

  // Returns once the program has read ft1000file at least `reads` times since the call, without a
  // click or a logger call: it presses Tab `reads` + 1 times, each once the last has moved the
  // focus. Each key is taken in one of the loop's yields, and every cycle reads the file between
  // two yields. (Should two keys land in one yield after all, a read is missed and the check that
  // follows is weaker, never wrong.)
  static void WaitForReads(const Program& program, int reads);

  std::size_t JournalSize() { return standin->Journal().size(); }
  std::vector<std::string> JournalSince(std::size_t mark);
  // Waits until the journal holds `count` lines starting with `prefix` from `mark` on; returns
  // the last of them, or "" when they did not come.
  std::string WaitForCall(const std::string& prefix, std::size_t mark = 0, int count = 1,
                          std::chrono::milliseconds deadline = kPatience);
  int CountCalls(const std::string& prefix, std::size_t mark = 0);

  ScratchDir dir;
  std::unique_ptr<StandinClient> standin;
  std::unique_ptr<ScopedLoggerUnregistered> unregistered;
};

// The journal as one text, for failure messages.
std::string Dump(const std::vector<std::string>& lines);

}  // namespace e2e

namespace e2e {

// Sets a value of the Wine user's settings (HKCU) for the programs started while it lives, and
// puts the old one back afterwards.
class ScopedUserSetting {
 public:
  ScopedUserSetting(const wchar_t* key, const wchar_t* name, const std::wstring& text);
  ScopedUserSetting(const wchar_t* key, const wchar_t* name, DWORD number);
  ~ScopedUserSetting();
  ScopedUserSetting(const ScopedUserSetting&) = delete;
  ScopedUserSetting& operator=(const ScopedUserSetting&) = delete;

 private:
  void Remember();
  std::wstring key_, name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> old_;
};

}  // namespace e2e
