// SPDX-License-Identifier: MIT
// logger_standin.exe [--journal PATH] [--band N] [--rx X] [--dispatch own|typed]
//
// Plays the station's logging program for tests and demos: announces a
// "writelog.document" automation object in the running object table,
// answers the logger calls our programs make, journals every one of them,
// and lets tests script its answers through the Standin* methods.
// With --dispatch typed the logger methods answer through the system's own
// dispatch over their typed declaration (typed_logger.h), so that oleaut32,
// not the stand-in, judges each argument's type and passing.

#include <windows.h>
#include <shellapi.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "tools/standin/busy_filter.h"
#include "tools/standin/document.h"
#include "tools/standin/identity.h"
#include "tools/standin/registration.h"
#include "tools/standin/station.h"
#include "tools/standin/window.h"

namespace {

struct Options {
  std::wstring journal_path;
  short band = 6;
  double rx = 0;
  bool have_rx = false;
  bool typed = false;
};

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine a script naturally hands us "/tmp/journal.txt"; Wine's Z:
// drive is the Unix root.
std::wstring HostPath(const std::wstring& path) {
  if (path.size() > 1 && path[0] == L'/' && path[1] != L'/' && RunningUnderWine())
    return L"Z:" + path;
  return path;
}

bool ParseNumber(const wchar_t* text, double* out) {
  wchar_t* end = nullptr;
  *out = std::wcstod(text, &end);
  return end != text && *end == L'\0';
}

bool ParseOptions(int argc, wchar_t** argv, Options* o, std::wstring* error) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (i + 1 >= argc) {
      *error = L"missing value after " + arg;
      return false;
    }
    const wchar_t* value = argv[++i];
    double number = 0;
    if (arg == L"--journal") {
      o->journal_path = HostPath(value);
    } else if (arg == L"--band") {
      if (!ParseNumber(value, &number) || number != static_cast<short>(number)) {
        *error = L"--band wants a whole number, not " + std::wstring(value);
        return false;
      }
      o->band = static_cast<short>(number);
    } else if (arg == L"--rx") {
      if (!ParseNumber(value, &number)) {
        *error = L"--rx wants a number, not " + std::wstring(value);
        return false;
      }
      o->rx = number;
      o->have_rx = true;
    } else if (arg == L"--dispatch") {
      const std::wstring how = value;
      if (how != L"own" && how != L"typed") {
        *error = L"--dispatch wants own or typed, not " + how;
        return false;
      }
      o->typed = how == L"typed";
    } else {
      *error = L"unknown option " + arg;
      return false;
    }
  }
  return true;
}

int Fail(const std::wstring& message) {
  std::fwprintf(stderr, L"logger_standin: %ls\n", message.c_str());
  std::fflush(stderr);
  return 2;
}

}  // namespace

static int Run(int argc, wchar_t** argv) {
  Options options;
  std::wstring error;
  if (!ParseOptions(argc, argv, &options, &error))
    return Fail(error +
                L"\nusage: logger_standin.exe [--journal PATH] [--band N] [--rx X] "
                L"[--dispatch own|typed]");

  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return Fail(L"CoInitializeEx failed");

  int rc = 0;
  {
    auto station = std::make_shared<standin::Station>();
    station->typed = options.typed;
    station->state.band = standin::Variant::I2(options.band);
    if (options.have_rx) {
      // An idle logger shows one frequency for both sides.
      station->state.rx = options.rx;
      station->state.tx = options.rx;
    }
    station->initial = station->state;
    if (!options.journal_path.empty() && !station->journal.OpenFile(options.journal_path)) {
      CoUninitialize();
      return Fail(L"cannot open journal " + options.journal_path);
    }

    const std::wstring reg_error = standin::RegisterProgId();
    if (!reg_error.empty()) {
      CoUninitialize();
      return Fail(reg_error);
    }

    standin::StandinWindow window;
    const bool have_window = window.Create(GetModuleHandleW(nullptr));
    station->on_change = [&window, station_ = station.get()] { window.Refresh(*station_); };
    station->on_quit = [&window, have_window] {
      if (have_window)
        window.Close();
      else
        PostQuitMessage(0);
    };
    window.Refresh(*station);

    // A logger's message filter: it takes every call but in a busy spell a test asks for.
    standin::BusyFilter filter(*station);
    IMessageFilter* previous_filter = nullptr;
    CoRegisterMessageFilter(&filter, &previous_filter);

    auto* document = new standin::Document(station);
    DWORD cookie = 0;
    // Right after a fresh Wine prefix boots, or on a machine loaded with other Wine work, the
    // running object table's service may not answer yet: give it 20 s before giving up.
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < 200; ++attempt) {
      hr = RegisterActiveObject(document, standin::kStandinClsid, ACTIVEOBJECT_STRONG, &cookie);
      if (SUCCEEDED(hr)) break;
      Sleep(100);
    }
    if (FAILED(hr)) {
      wchar_t code[16];
      std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
      rc = Fail(std::wstring(L"RegisterActiveObject failed with ") + code);
    } else {
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      RevokeActiveObject(cookie, nullptr);
    }
    station->on_change = nullptr;
    station->on_quit = nullptr;
    document->Disconnect();
    document->Release();
    CoRegisterMessageFilter(previous_filter, nullptr);
  }
  CoUninitialize();
  return rc;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const int rc = Run(argc, argv);
  LocalFree(argv);
  return rc;
}
