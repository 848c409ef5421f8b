// SPDX-License-Identifier: MIT
#pragma once
// The digest's AVX2 part (tail_digest_avx2.cpp): only tail_digest.cpp calls it, after asking the
// processor (cpuid, and xgetbv for the operating system's save of the wide registers).
//
// Why a dispatch of our own: a writer gone wrong may leave a file of hundreds of megabytes that
// the loop digests at every cycle, and the AVX2 loop does it about four times as fast as the SSE2
// one every x86 processor has, which keeps such a cycle within about twice the cost of just
// reading the file. xxHash's own dispatcher (xxh_x86dispatch.c) would do the same, but Debian's
// libxxhash-dev ships only its header, not the source, so the two loops are built here from the
// one xxhash.h, this one with -mavx2.
#include <cstddef>

namespace feed::avx2 {

// The library's XXH3_128bits_update on the state the library made.
void AddToDigest(void* state, const char* data, std::size_t size);

}  // namespace feed::avx2
