// SPDX-License-Identifier: MIT
// Figures of the real programs beside the logger stand-in, for ./run bench. It only prints them
// (report.h), each part from its own station (measurements.h).
//
//   station_bench STANDIN VANTIC OSTREL [--quick] [--only PART] [--skip PART]
//   PART: latency, idle, calls, scaling, startup, reader or soak
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "tools/bench/windows/measurements.h"
#include "tools/drive/text_convert.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: station_bench STANDIN VANTIC OSTREL [--quick] [--only PART] [--skip PART]\n"
               "  PART: latency, idle, calls, scaling, startup, reader or soak\n");
  return 2;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 4) return Usage();
  bench::BenchOptions options;
  wchar_t self[MAX_PATH];
  // The floor is built beside this driver's folder: tools/bench/floor/poll_floor.exe.
  std::wstring floor(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  floor.resize(floor.find_last_of(L'\\'));
  floor = floor.substr(0, floor.find_last_of(L'\\') + 1) + L"floor\\poll_floor.exe";
  options.exes = {argv[1], argv[2], argv[3], floor};
  std::string only, skip;
  for (int i = 4; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--quick") {
      options.quick = true;
    } else if (arg == L"--only" && i + 1 < argc) {
      only = drive::Narrow(argv[++i]);
    } else if (arg == L"--skip" && i + 1 < argc) {
      skip = drive::Narrow(argv[++i]);
    } else {
      return Usage();
    }
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int status = 0;
  const std::pair<const char*, void (*)(const bench::BenchOptions&)> parts[] = {
      {"latency", bench::MeasureLatency}, {"idle", bench::MeasureIdle},
      {"calls", bench::MeasureCalls},     {"scaling", bench::MeasureScaling},
      {"startup", bench::MeasureStartUp}, {"reader", bench::MeasureReader},
      {"soak", bench::MeasureSoak}};
  for (const auto& [name, measure] : parts) {
    if ((!only.empty() && only != name) || skip == name) continue;
    try {
      measure(options);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench: the %s part failed: %s\n", name, e.what());
      status = 1;
    }
  }
  CoUninitialize();
  return status;
}
