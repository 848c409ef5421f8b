// SPDX-License-Identifier: MIT
// The digest's inner loop built for AVX2 (and -O3, without which GCC makes it no faster than
// SSE2), which tail_digest.cpp calls only where the processor offers it. This file holds
// nothing else, and includes no header with inline functions that another file could take in
// their AVX2 form.
#include "feed/tail_digest_avx2.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace feed::avx2 {

void AddToDigest(void* state, const char* data, std::size_t size) {
  XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
}

}  // namespace feed::avx2
