// SPDX-License-Identifier: MIT
#include "feed/tail_digest.h"

#include <chrono>
#include <exception>
#include <new>
#include <random>

#define XXH_INLINE_ALL
#include <xxhash.h>

#if defined(STATION_DIGEST_AVX2)
#include <cpuid.h>

#include "feed/tail_digest_avx2.h"
#endif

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

// The processor has AVX2, and the system saves the AVX registers at a thread switch (Windows 7
// SP1 and later do; Vista does not). Asked here, in code built for every processor.
bool ProcessorOffersAvx2() {
#if defined(STATION_DIGEST_AVX2)
  static const bool offered = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    constexpr unsigned kOsSavesState = 1u << 27, kAvx = 1u << 28, kAvx2 = 1u << 5;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & (kOsSavesState | kAvx)) != (kOsSavesState | kAvx)) {
      return false;
    }
    unsigned saved = 0, high = 0;
    __asm__("xgetbv" : "=a"(saved), "=d"(high) : "c"(0));
    constexpr unsigned kXmmAndYmm = 6;
    if ((saved & kXmmAndYmm) != kXmmAndYmm) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & kAvx2) != 0;
  }();
  return offered;
#else
  return false;
#endif
}

DigestLoop FastestDigestLoop() {
  return ProcessorOffersAvx2() ? DigestLoop::kAvx2 : DigestLoop::kBaseline;
}

void TailDigest::Free::operator()(State* state) const { XXH3_freeState(Library(state)); }

TailDigest::TailDigest(std::uint64_t seed, DigestLoop loop)
    : seed_(seed),
      loop_(ProcessorOffersAvx2() ? loop : DigestLoop::kBaseline),
      state_(reinterpret_cast<State*>(XXH3_createState())) {
  if (!state_) throw std::bad_alloc();
  Start();
}

TailDigest::~TailDigest() = default;
TailDigest::TailDigest(TailDigest&&) noexcept = default;
TailDigest& TailDigest::operator=(TailDigest&&) noexcept = default;

// Neither call can fail on a state the library made: they check only for a null state.
void TailDigest::Start() { XXH3_128bits_reset_withSeed(Library(state_.get()), seed_); }

void TailDigest::Add(const char* data, std::size_t size) {
#if defined(STATION_DIGEST_AVX2)
  if (loop_ == DigestLoop::kAvx2) {
    avx2::AddToDigest(state_.get(), data, size);
    return;
  }
#endif
  XXH3_128bits_update(Library(state_.get()), data, size);
}

DigestValue TailDigest::Value() const {
  const XXH128_hash_t hash = XXH3_128bits_digest(Library(state_.get()));
  return {hash.low64, hash.high64};
}

bool TailDigest::Gives(const DigestValue& value) const { return Value() == value; }

}  // namespace feed
