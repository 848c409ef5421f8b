// SPDX-License-Identifier: MIT
// A small program with the programs' own stack guard, which overruns a buffer when told to:
//   stack_guard_probe guard FILE          writes the guard's value into FILE, in hexadecimal
//   stack_guard_probe seed hardware FILE  makes a new guard as the program's start does and
//   stack_guard_probe seed fallback FILE  as a processor without random numbers would, and
//                                         writes it and the count of hardware words into FILE
//   stack_guard_probe stack N             writes N bytes into a 16-byte array on the stack
//   stack_guard_probe copy N              copies N bytes into a 16-byte array with memcpy
//   stack_guard_probe end fast-fail       ends as after a failed check, and as on a system
//   stack_guard_probe end terminate       without fast fail
// and exits with 0 when nothing stopped it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/process/stack_guard.h"

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// The stack checks end the program before this returns into a broken frame.
[[gnu::noinline]] int FillOnStack(std::size_t count) {
  volatile char buffer[16];
  for (std::size_t i = 0; i < count; ++i) buffer[i] = 'x';
  return buffer[0];
}

// _FORTIFY_SOURCE makes this __memcpy_chk, which knows the array's size.
[[gnu::noinline]] int CopyInto(std::size_t count) {
  static const char source[256] = {'x'};
  char buffer[16];
  std::memcpy(buffer, source, count);
  return buffer[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[1];
  if (what == "seed" && argc == 4) {
    const platform::win::StackGuardSeed seed =
        platform::win::MakeStackGuard(std::string(argv[2]) == "hardware");
    FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr) return 3;
    std::fprintf(out, "%llx %d", static_cast<unsigned long long>(seed.guard), seed.hardware_words);
    std::fclose(out);
    return 0;
  }
  if (what == "end") platform::win::EndAfterFailedStackCheck(std::string(argv[2]) == "fast-fail");
  if (argc != 3) return 2;
  if (what == "guard") {
    FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) return 3;
    std::fprintf(out, "%llx", static_cast<unsigned long long>(__stack_chk_guard));
    std::fclose(out);
    return 0;
  }
  const auto count = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
  if (what == "stack") return FillOnStack(count) == 'x' ? 0 : 4;
  if (what == "copy") return CopyInto(count) == 'x' ? 0 : 4;
  return 2;
}
