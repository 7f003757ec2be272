#pragma once
// ASCII-6-bit text of whole memory buffers, as the editor shows cipher text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The laid-out text of data: lines of 40 characters, each ending with CR LF; empty for no data.
std::string Ascii6EncodeBytes(std::span<const std::uint8_t> data);

// The bytes of any ASCII-6-bit text: characters outside the alphabet are ignored wherever they
// stand, and the values of the whole text are unpacked as one sequence.
std::vector<std::uint8_t> Ascii6DecodeText(std::string_view text);

} // namespace qm
