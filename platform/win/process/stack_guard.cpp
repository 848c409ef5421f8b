// SPDX-License-Identifier: MIT
// The stack checks' guard value, and what ends the program when a check fails, in place of
// GCC's libssp. libssp seeds its guard in a constructor with CryptAcquireContext, which loads the
// crypto DLLs by name before the program's entry can keep the DLL search to the system folder: a
// bcrypt.dll or crypt32.dll planted beside the program ran in it. This guard is seeded without
// loading anything: from the processor's own random numbers (RDSEED, RDRAND) where CPUID offers
// them, then from what the process already has, as the classic compilers make their security
// cookie. With these three defined here, the linker takes nothing of libssp but its string and
// memory checks (__memcpy_chk and the like), which call __chk_fail below.
//
// Linked as an object of each program, never from a library, so that it always wins over
// libssp's. Nothing here may be guarded itself: the seeding function would find the value it
// stored on entry changed on its way out.
#include "platform/win/process/stack_guard.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstdint>

#include "platform/win/windows_api.h"

namespace platform::win {
namespace {

// Until the seeding, a fixed value that is not zero.
constexpr std::uintptr_t kUnseeded = static_cast<std::uintptr_t>(0x2f6b3a91c4d85e17ULL);

// The words taken from the processor: 128 bits, twice what the widest guard holds.
constexpr int kHardwareWords = 4;
// Either instruction may fail for a moment when its source is drained; a few tries ride it out.
constexpr int kTries = 16;

// Spreads each input over every bit (SplitMix64's finalizer), so that inputs that differ in a
// few low bits give guards that differ throughout.
constexpr std::uint64_t Mix(std::uint64_t state, std::uint64_t input) {
  std::uint64_t z = state ^ (input + 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Some processors answer with all ones, and say they succeeded, after a sleep; such a word
// carries nothing and is not counted.
constexpr bool Plausible(unsigned word) { return word != 0 && word != ~0u; }

[[gnu::target("rdseed"), gnu::no_stack_protector]] bool ReadSeed(unsigned* word) {
  for (int i = 0; i < kTries; ++i) {
    if (_rdseed32_step(word) && Plausible(*word)) return true;
  }
  return false;
}

[[gnu::target("rdrnd"), gnu::no_stack_protector]] bool ReadRandom(unsigned* word) {
  for (int i = 0; i < kTries; ++i) {
    if (_rdrand32_step(word) && Plausible(*word)) return true;
  }
  return false;
}

struct HardwareRandom {
  bool seed = false;
  bool random = false;
};

[[gnu::no_stack_protector]] HardwareRandom OfferedByProcessor() {
  HardwareRandom offered;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) offered.random = (c & bit_RDRND) != 0;
  if (__get_cpuid_max(0, nullptr) >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    offered.seed = (b & bit_RDSEED) != 0;
  }
  return offered;
}

// RDSEED's words come straight from the entropy source, RDRAND's from a generator it reseeds:
// the first where there is one, the second for what it cannot give.
[[gnu::no_stack_protector]] std::uint64_t MixHardware(std::uint64_t seed, int* words) {
  const HardwareRandom offered = OfferedByProcessor();
  for (int i = 0; i < kHardwareWords; ++i) {
    unsigned word = 0;
    if ((offered.seed && ReadSeed(&word)) || (offered.random && ReadRandom(&word))) {
      seed = Mix(seed, word);
      ++*words;
    }
  }
  return seed;
}

}  // namespace

[[gnu::no_stack_protector]] StackGuardSeed MakeStackGuard(bool use_hardware) {
  StackGuardSeed made{0, 0};
  std::uint64_t seed = 0;
  if (use_hardware) seed = MixHardware(seed, &made.hardware_words);
  // Guessable each alone, and all that a processor without random numbers leaves.
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  seed = Mix(seed, (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  seed = Mix(seed, GetCurrentProcessId());
  seed = Mix(seed, GetCurrentThreadId());
  seed = Mix(seed, GetTickCount64());
  seed = Mix(seed, static_cast<std::uint64_t>(counter.QuadPart));
  // Where the stack lies, which Windows places at random.
  seed = Mix(seed, reinterpret_cast<std::uintptr_t>(&time));
  // Every bit of the mix is as good as any other: 32-bit Windows takes the low half.
  made.guard = static_cast<std::uintptr_t>(seed);
  if (made.guard == kUnseeded) made.guard = ~made.guard;
  return made;
}

[[noreturn, gnu::no_stack_protector]] void EndAfterFailedStackCheck(bool allow_fast_fail) {
  // Nothing of the process may run once its stack is known to be overwritten: no message box, no
  // handler, no DLL's detach. Fast fail (Windows 8 and later) ends it in the kernel and has
  // Windows record the crash, as its own stack checks do; before it, the exit code says why.
  if (allow_fast_fail && IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE)) {
    asm volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
  }
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  for (;;) {
  }
}

}  // namespace platform::win

// The names the compiler's checks call, in C's linkage and the global namespace.
extern "C" {

// Read by every guarded function as it starts and again before it returns.
std::uintptr_t __stack_chk_guard = platform::win::kUnseeded;

// A guarded function found its stack overwritten.
[[noreturn, gnu::no_stack_protector]] void __stack_chk_fail() {
  platform::win::EndAfterFailedStackCheck(true);
}

// A string or memory call would have overrun a buffer of known size (_FORTIFY_SOURCE).
[[noreturn, gnu::no_stack_protector]] void __cdecl __chk_fail() {
  platform::win::EndAfterFailedStackCheck(true);
}

}  // extern "C"

namespace platform::win {
namespace {

// Before every other constructor. No guarded function is on the stack while the value changes:
// the start-up code and the constructors' runner are the C runtime's, which is not guarded, and
// any guarded function that ran before has returned.
[[gnu::constructor(101), gnu::no_stack_protector]] void SeedStackGuard() {
  __stack_chk_guard = MakeStackGuard(true).guard;
}

}  // namespace
}  // namespace platform::win
