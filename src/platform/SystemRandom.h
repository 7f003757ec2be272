#pragma once
// The kernel's cryptographic random generator (getrandom(2)). There is deliberately no fallback:
// key material that silently came from something weaker would look just as random.

#include <cstddef>
#include <cstdint>

namespace qm {

// Fills data with size bytes from the kernel's generator. False (errno set) when the kernel
// cannot deliver them; the buffer is then not to be used.
bool FillSystemRandom(std::uint8_t* data, std::size_t size);

// A seam: a source set here answers in place of the kernel (nullptr: the kernel again). The
// programs set none; the tests use it to show what a kernel without getrandom does.
using SystemRandomSource = bool (*)(std::uint8_t* data, std::size_t size);
void ReplaceSystemRandom(SystemRandomSource source);

} // namespace qm
