#pragma once
// The kernel's cryptographic random generator (getrandom(2)). There is deliberately no fallback:
// key material that silently came from something weaker would look just as random.

#include <cstddef>
#include <cstdint>

namespace qm {

// Fills data with size bytes from the kernel's generator. False (errno set) when the kernel
// cannot deliver them; the buffer is then not to be used.
bool FillSystemRandom(std::uint8_t* data, std::size_t size);

// Test hook: while on, FillSystemRandom fails as a kernel without getrandom would.
void SimulateSystemRandomFailure(bool on);

} // namespace qm
