#pragma once
// Eight 32-bit lanes for the generator's bulk loops, and the attribute that builds such a loop
// twice on x86-64: once for processors with AVX2 (eight lanes per instruction) and once for any
// other; the loader picks the one the processor runs.

#include <cstdint>

namespace qm {

using Lanes = std::uint32_t __attribute__((vector_size(32)));
using SignedLanes = std::int32_t __attribute__((vector_size(32)));

} // namespace qm

#if defined(__x86_64__) && defined(__GNUC__)
#define QM_DRAW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QM_DRAW_CLONES
#endif
