// SPDX-License-Identifier: MIT
#include "feed/tail_digest.h"

#include <chrono>
#include <exception>
#include <new>
#include <random>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace feed {

namespace {

XXH3_state_t* Library(void* state) { return static_cast<XXH3_state_t*>(state); }

// The clocks differ from one start to the next even where there is no random source; where
// there is one, its bits are what count (mingw-w64's is no longer the fixed sequence of its old
// releases: it gives other values at every start, under Wine too).
std::uint64_t DrawSeed() {
  std::uint64_t seed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
       << 17);
  try {
    std::random_device source;
    for (int i = 0; i < 4; ++i) seed = (seed << 32 | seed >> 32) ^ source();
  } catch (const std::exception&) {
  }
  return seed;
}

}  // namespace

std::uint64_t ProcessDigestSeed() {
  static const std::uint64_t seed = DrawSeed();
  return seed;
}

void TailDigest::Free::operator()(State* state) const { XXH3_freeState(Library(state)); }

TailDigest::TailDigest(std::uint64_t seed)
    : seed_(seed), state_(reinterpret_cast<State*>(XXH3_createState())) {
  if (!state_) throw std::bad_alloc();
  Start();
}

TailDigest::~TailDigest() = default;
TailDigest::TailDigest(TailDigest&&) noexcept = default;
TailDigest& TailDigest::operator=(TailDigest&&) noexcept = default;

// Neither call can fail on a state the library made: they check only for a null state.
void TailDigest::Start() { XXH3_128bits_reset_withSeed(Library(state_.get()), seed_); }

void TailDigest::Add(const char* data, std::size_t size) {
  XXH3_128bits_update(Library(state_.get()), data, size);
}

DigestValue TailDigest::Value() const {
  const XXH128_hash_t hash = XXH3_128bits_digest(Library(state_.get()));
  return {hash.low64, hash.high64};
}

bool TailDigest::Gives(const DigestValue& value) const { return Value() == value; }

}  // namespace feed
