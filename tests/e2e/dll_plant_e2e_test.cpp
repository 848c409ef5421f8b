// SPDX-License-Identifier: MIT
// A DLL planted in the station's folder under the name of one the system loads into the programs,
// at start-up or later, must never run in them: they look for DLLs in the system folder only,
// from the first instruction on.
#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>
#include <tlhelp32.h>
#include <wrl/client.h>

#include <cwctype>
#include <iostream>
#include <string>
#include <vector>

#include "e2e_station.h"
#include "tools/drive/wine_path.h"

namespace e2e {
namespace {

// The full path of the process's module of this file name, or "" while it has none.
std::wstring LoadedModulePath(DWORD process_id, const std::wstring& file_name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id);
  if (snapshot == INVALID_HANDLE_VALUE) return L"";
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::wstring found;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szModule, file_name.c_str()) == 0) {
      found = entry.szExePath;
      break;
    }
  }
  CloseHandle(snapshot);
  return found;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

BOOL CALLBACK AddControl(HWND control, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(control);
  return TRUE;
}

struct ProgramCase {
  const char* name;
  std::wstring (*exe)();
  const wchar_t* file;
  const wchar_t* caption;
};

const ProgramCase kPrograms[] = {{"Vantic", VanticExe, L"vantic.exe", L"Vantic Interface"},
                                 {"Ostrel", OstrelExe, L"ostrel.exe", L"Form1"}};

// The names a stranger would plant: what the stack checks' start-up once loaded for its random
// numbers (bcrypt, crypt32, and on Windows cryptsp and cryptbase, none of them kept by Windows
// as known), the window's theme and what it brings (uxtheme, dwmapi), and the accessibility
// library a screen reader makes the programs load (oleacc), and the shell the programs ask for the
// system's folders at start-up (shell32, and shlwapi, which it brings).
struct PlantCase {
  const wchar_t* dll;
  bool loads_after_start;  // the programs load the system's own: the test must see it loaded
};

const PlantCase kPlants[] = {{L"bcrypt", false},  {L"crypt32", false}, {L"cryptbase", false},
                             {L"cryptsp", false}, {L"uxtheme", true},  {L"oleacc", true},
                             {L"dwmapi", false},  {L"shell32", false}, {L"shlwapi", false}};

// version.dll is apart: Wine's own advapi32 imports it, so Wine loads it into every process that
// starts, before the program's first instruction (Windows' advapi32 does not).
constexpr wchar_t kWinesOwn[] = L"version";

// What became of one planted DLL in a started program.
struct Planting {
  bool ran = false;        // its DllMain left the marker
  std::wstring loaded_as;  // the path of the module of its name in the program, "" for none
};

class PlantedStation : public StationTest {
 protected:
  // Starts the program in a folder of its own beside `dll`.dll, with Wine told to prefer a DLL
  // beside the program to its own (Wine has no KnownDLLs: its plain search then finds the
  // planted one first, as Windows' search does for any DLL it does not hold as known). The
  // program shows its window and a screen reader reads it; then it answers its window.
  Planting Plant(const ProgramCase& program, const std::wstring& dll, bool loads_after_start) {
    const std::wstring file = dll + L".dll";
    const std::wstring planted = station.File(file);
    const std::wstring marker = planted + L".loaded";
    Planting result;
    EXPECT_TRUE(CopyFileW(drive::HostPath(Widen(PLANTED_DLL)).c_str(), planted.c_str(), FALSE));
    const ScopedUserSetting native_first(
        (std::wstring(L"Software\\Wine\\AppDefaults\\") + program.file + L"\\DllOverrides").c_str(),
        dll.c_str(), L"native,builtin");
    const std::wstring exe = station.File(program.file);
    EXPECT_TRUE(CopyFileW(program.exe().c_str(), exe.c_str(), FALSE));
    auto running = Start(exe, program.caption, station.path());
    if (!running->Running()) return result;
    ReadEveryControl(running->window());
    if (loads_after_start) {
      // Wine drops a planted DLL that lacks the functions wanted right after its DllMain, so
      // either fact ends the wait.
      EXPECT_TRUE(WaitUntil([&] {
        return !LoadedModulePath(running->ProcessId(), file).empty() || FileExists(marker);
      })) << Narrow(file)
          << " was never loaded, so the test shows nothing";
    }
    // A module is listed once mapped, before its DllMain has run; the window's thread loads
    // what it loads after start, so once that thread answers, a planted DLL has left its marker.
    EXPECT_TRUE(drive::AnswerTime(running->window(), kPatience).has_value());
    result.loaded_as = LoadedModulePath(running->ProcessId(), file);
    result.ran = FileExists(marker);
    std::cout << "planted " << Narrow(file) << " beside " << Narrow(program.file) << ": "
              << (result.ran                 ? "RAN"
                  : result.loaded_as.empty() ? "not loaded"
                                             : "not run, loaded " + Narrow(result.loaded_as))
              << "\n";
    return result;
  }

  // As a screen reader does: each control's accessible object, which the program answers with
  // the system's accessibility library.
  static void ReadEveryControl(HWND window) {
    std::vector<HWND> controls;
    EnumChildWindows(window, AddControl, reinterpret_cast<LPARAM>(&controls));
    EXPECT_FALSE(controls.empty());
    for (HWND control : controls) {
      Microsoft::WRL::ComPtr<IAccessible> object;
      AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(object.GetAddressOf()));
    }
  }

  ScratchDir station;
};

class DllPlantTest : public PlantedStation,
                     public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DllPlantTest, APlantedDllNeverRuns) {
  const ProgramCase& program = kPrograms[std::get<0>(GetParam())];
  const PlantCase& plant = kPlants[std::get<1>(GetParam())];
  StartStandin();
  const Planting planting = Plant(program, plant.dll, plant.loads_after_start);
  EXPECT_FALSE(planting.ran) << "the planted " << Narrow(plant.dll) << ".dll ran in the program";
  EXPECT_NE(Lower(planting.loaded_as), Lower(station.File(plant.dll + std::wstring(L".dll"))));
}

INSTANTIATE_TEST_SUITE_P(Plants, DllPlantTest,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kPrograms))),
                                          testing::Range(0, static_cast<int>(std::size(kPlants)))),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return Narrow(kPlants[std::get<1>(info.param)].dll) + "Beside" +
                                  kPrograms[std::get<0>(info.param)].name;
                         });

// Under Wine a planted version.dll runs in every program, ours or not, before its first
// instruction: that is reported here, not failed. Elsewhere it must not run either.
TEST_F(PlantedStation, APlantedVersionDllRunsOnlyWhereWineItselfLoadsIt) {
  StartStandin();
  for (const ProgramCase& program : kPrograms) {
    SCOPED_TRACE(Narrow(program.file));
    const Planting planting = Plant(program, kWinesOwn, false);
    if (drive::RunningUnderWine()) {
      if (planting.ran) {
        std::cout << "  (Wine's own advapi32 imports version.dll and loads it before any code of "
                  << Narrow(program.file) << " runs; Windows' does not)\n";
      }
    } else {
      EXPECT_FALSE(planting.ran) << "the planted version.dll ran in the program";
    }
    DeleteFileW(station.File(std::wstring(kWinesOwn) + L".dll.loaded").c_str());
  }
}

}  // namespace
}  // namespace e2e
