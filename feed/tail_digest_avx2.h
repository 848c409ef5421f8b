// SPDX-License-Identifier: MIT
#pragma once
// The digest's AVX2 part (tail_digest_avx2.cpp): only tail_digest.cpp calls it.
#include <cstddef>

namespace feed::avx2 {

// The library's XXH3_128bits_update on the state the library made.
void AddToDigest(void* state, const char* data, std::size_t size);

}  // namespace feed::avx2
