// SPDX-License-Identifier: MIT
// Benchmark of the poll loop core over a host that serves the frequency file from memory, whose
// yield and sleep cost nothing and whose clock is the steady clock. It only prints figures.
//
//   poll_cycle_bench                                  processor time per cycle for files of
//                                                     10 B, 1 KiB, 64 KiB, 1 MiB and 16 MiB,
//                                                     unchanged and changed, then the peak
//                                                     resident memory
//   poll_cycle_bench --cycles N [--size B] [--changed]
//                                                     just N cycles (after one first cycle), for
//                                                     counting instructions under callgrind
//
// "Unchanged": the same text every cycle, so every cycle reads the file and compares. "Changed":
// two texts that differ in their last byte, in turn, so every cycle also copies the text to
// freqold, cuts it, parses it and calls the change handler.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "feed/poll_loop.h"
#include "feed/retry_rule.h"
#include "platform/loop_host.h"
#include "tools/bench/file_text.h"

namespace {

using bench::FileText;
using bench::SizeName;

class MemoryHost : public platform::LoopHost {
 public:
  MemoryHost(std::string first, std::string second, bool alternate)
      : texts_{std::move(first), std::move(second)}, alternate_(alternate) {}

  void Yield() override {}
  void Sleep(unsigned) override {}
  std::uint64_t Milliseconds() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  void OpenForReading(const std::string&) override {
    if (alternate_) current_ ^= 1;
    data_ = texts_[current_].data();
    size_ = texts_[current_].size();
    position_ = 0;
  }
  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    const std::size_t count = std::min(capacity, size_ - position_);
    std::memcpy(into, data_ + position_, count);
    position_ += count;
    return count;
  }
  void CloseFile() override {}
  void CloseAllFiles() override {}
  void EndProcess(int code) override { std::exit(code); }

 private:
  std::string texts_[2];
  bool alternate_;
  int current_ = 0;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

class CountingHandler : public feed::ChangeHandler {
 public:
  void OnChange(const feed::Reading&, feed::RetryRule& rule) override {
    rule.Run([&] { ++changes_; });
  }
  unsigned long long changes() const { return changes_; }

 private:
  unsigned long long changes_ = 0;
};

struct Setup {
  std::size_t size;
  bool changed;
};

// The loop with its host, state and handler; the first cycle (always a change) already run.
class Bench {
 public:
  explicit Bench(Setup setup)
      : host_(FileText(setup.size), Other(FileText(setup.size)), setup.changed),
        loop_(host_, handler_) {
    loop_.RunCycle();
  }
  void Run(unsigned long long cycles) {
    for (unsigned long long i = 0; i < cycles; ++i) loop_.RunCycle();
  }
  unsigned long long changes() const { return handler_.changes(); }

 private:
  static std::string Other(std::string text) {
    text.back() = text.back() == '\n' ? '\r' : '\n';
    return text;
  }
  MemoryHost host_;
  CountingHandler handler_;
  feed::PollLoop loop_;
};

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

std::string PerCycle(double seconds) {
  char buffer[32];
  if (seconds >= 1e-3) {
    std::snprintf(buffer, sizeof buffer, "%.2f ms", seconds * 1e3);
  } else if (seconds >= 1e-6) {
    std::snprintf(buffer, sizeof buffer, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f ns", seconds * 1e9);
  }
  return buffer;
}

// Doubles the number of cycles until a run takes at least half a second of processor time.
void TimeCase(Setup setup) {
  Bench bench(setup);
  unsigned long long cycles = 1;
  unsigned long long run = 1;  // the first cycle
  double seconds = 0;
  for (;;) {
    std::clock_t start = std::clock();
    bench.Run(cycles);
    seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    run += cycles;
    if (seconds >= 0.5 || cycles >= (1ull << 40)) break;
    cycles *= 2;
  }
  if (bench.changes() != (setup.changed ? run : 1)) {
    std::fprintf(stderr,
                 "poll_cycle_bench: %llu changes in %llu cycles; the case is not set up"
                 " as meant\n",
                 bench.changes(), run);
    std::exit(1);
  }
  std::printf("time per cycle, %s %s\t%s\tstd::clock over %llu cycles (%.2f s)\n",
              SizeName(setup.size).c_str(), setup.changed ? "changed" : "unchanged",
              PerCycle(seconds / static_cast<double>(cycles)).c_str(), cycles, seconds);
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr, "usage: poll_cycle_bench [--cycles N [--size BYTES] [--changed]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    const std::size_t kSizes[] = {10, 1024, 64u << 10, 1u << 20, 16u << 20};
    long before = 0;
    for (std::size_t size : kSizes) {
      if (size == kSizes[4]) before = PeakResidentKiB();
      for (bool changed : {false, true}) TimeCase({size, changed});
    }
    std::printf("peak resident memory before the 16 MiB cases\t%ld KiB\tgetrusage ru_maxrss\n",
                before);
    std::printf(
        "peak resident memory after the 16 MiB cases\t%ld KiB\tgetrusage ru_maxrss"
        " (the host's two 16 MiB texts; the loop holds a 64 KiB block and at most 64 KiB of the "
        "last change)\n",
        PeakResidentKiB());
    return 0;
  }

  unsigned long long cycles = 0;
  Setup setup{10, false};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--changed") {
      setup.changed = true;
    } else if ((arg == "--cycles" || arg == "--size") && i + 1 < argc) {
      char* end = nullptr;
      unsigned long long value = std::strtoull(argv[++i], &end, 10);
      if (*end != '\0') return Usage();
      if (arg == "--cycles") {
        cycles = value;
      } else {
        setup.size = value;
      }
    } else {
      return Usage();
    }
  }
  if (setup.size == 0) return Usage();
  Bench bench(setup);
  bench.Run(cycles);
  std::printf("%llu cycles of a %zu-byte file, %llu changes\n", cycles + 1, setup.size,
              bench.changes());
  return 0;
}
