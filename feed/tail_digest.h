// SPDX-License-Identifier: MIT
#pragma once
// The digest of what a long reading holds past the characters the loop keeps: xxHash's XXH3 in
// 128 bits, seeded once per process at random. Two different texts of the same length get the
// same digest only by chance, about 1 in 2^128 for texts no writer chose knowing the seed; the
// seed is drawn afresh at each start and never leaves the process.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace feed {

struct DigestValue {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const DigestValue&) const = default;
};

// Drawn once, at the first call, from the system's random source (and the clocks).
std::uint64_t ProcessDigestSeed();

class TailDigest {
 public:
  TailDigest() : TailDigest(ProcessDigestSeed()) {}
  explicit TailDigest(std::uint64_t seed);
  ~TailDigest();
  TailDigest(TailDigest&&) noexcept;
  TailDigest& operator=(TailDigest&&) noexcept;

  // Starts the digest of a new text.
  void Start();
  // Goes on from where the last call ended: the digest of a text does not depend on how it was
  // cut into calls.
  void Add(const char* data, std::size_t size);
  DigestValue Value() const;
  bool Gives(const DigestValue& value) const;

 private:
  // The library's state, which wants 64-byte alignment: the library allocates it itself, since
  // neither 32-bit Windows' heap nor a 64-bit Windows stack frame keeps more than 16 bytes.
  struct State;
  struct Free {
    void operator()(State* state) const;
  };
  std::uint64_t seed_;
  std::unique_ptr<State, Free> state_;
};

}  // namespace feed
