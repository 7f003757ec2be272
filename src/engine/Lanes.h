#pragma once
// Eight 32-bit lanes for the generator's bulk loops, and the attribute that builds such a loop
// twice on x86-64: once for processors with AVX2 (eight lanes per instruction) and once for any
// other; the loader picks the one the processor runs.

#include <cstdint>

namespace qm {

using Lanes = std::uint32_t __attribute__((vector_size(32)));
using SignedLanes = std::int32_t __attribute__((vector_size(32)));

} // namespace qm

// ThreadSanitizer instruments the loader's resolver of the two builds, which runs before its own
// start and crashes the program: its builds take the portable loop only.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QM_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QM_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(QM_THREAD_SANITIZER)
#define QM_DRAW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QM_DRAW_CLONES
#endif
