// SPDX-License-Identifier: MIT
// The stack checks' guard value, and what ends the program when a check fails, in place of
// GCC's libssp. libssp seeds its guard in a constructor with CryptAcquireContext, which loads the
// crypto DLLs by name before the program's entry can keep the DLL search to the system folder: a
// bcrypt.dll or crypt32.dll planted beside the program ran in it. This guard is seeded the way
// the classic compilers make their security cookie, from what the process already has, without
// loading anything. With these three defined here, the linker takes nothing of libssp but its
// string and memory checks (__memcpy_chk and the like), which call __chk_fail below.
//
// Linked as an object of each program, never from a library, so that it always wins over
// libssp's. Nothing here may be guarded itself: the seeding function would find the value it
// stored on entry changed on its way out.
#include <cstdint>

#include "platform/win/windows_api.h"

namespace {

// Until the seeding, a fixed value that is not zero.
constexpr std::uintptr_t kUnseeded = static_cast<std::uintptr_t>(0x2f6b3a91c4d85e17ULL);

// Spreads each input over every bit (SplitMix64's finalizer), so that inputs that differ in a
// few low bits give guards that differ throughout.
constexpr std::uint64_t Mix(std::uint64_t state, std::uint64_t input) {
  std::uint64_t z = state ^ (input + 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

[[noreturn, gnu::no_stack_protector]] void EndAtOnce() {
  // Nothing of the process may run once its stack is known to be overwritten: no message box, no
  // handler, no DLL's detach. The exit code says why, as Windows' own checks do.
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  for (;;) {
  }
}

}  // namespace

extern "C" {

// Read by every guarded function as it starts and again before it returns.
std::uintptr_t __stack_chk_guard = kUnseeded;

// A guarded function found its stack overwritten.
[[noreturn, gnu::no_stack_protector]] void __stack_chk_fail() { EndAtOnce(); }

// A string or memory call would have overrun a buffer of known size (_FORTIFY_SOURCE).
[[noreturn, gnu::no_stack_protector]] void __cdecl __chk_fail() { EndAtOnce(); }

}  // extern "C"

namespace {

// Before every other constructor. No guarded function is on the stack while the value changes:
// the start-up code and the constructors' runner are the C runtime's, which is not guarded, and
// any guarded function that ran before has returned.
[[gnu::constructor(101), gnu::no_stack_protector]] void SeedStackGuard() {
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  std::uint64_t seed = Mix(0, (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  seed = Mix(seed, GetCurrentProcessId());
  seed = Mix(seed, GetCurrentThreadId());
  seed = Mix(seed, GetTickCount64());
  seed = Mix(seed, static_cast<std::uint64_t>(counter.QuadPart));
  // Where the stack lies, which Windows places at random.
  seed = Mix(seed, reinterpret_cast<std::uintptr_t>(&time));
  // Every bit of the mix is as good as any other: 32-bit Windows takes the low half.
  auto guard = static_cast<std::uintptr_t>(seed);
  if (guard == kUnseeded) guard = ~guard;
  __stack_chk_guard = guard;
}

}  // namespace
