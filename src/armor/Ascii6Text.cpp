/*
 * Wraps the piecewise encoder and decoder for whole memory buffers. Encoding sizes the string once
 * from Ascii6TextLength and fills it in 3000-byte pieces. Decoding feeds 4000-character pieces
 * into one Ascii6Decoder and then calls finish for its carried tail.
 */
#include "armor/Ascii6Text.h"

#include "armor/Ascii6Stream.h"

#include <algorithm>

namespace qm {

namespace {

// A multiple of the bytes of one line, so that pieces never split a line.
constexpr std::size_t kEncodePiece = 3000;
// Any piece size works for decoding, since the decoder carries incomplete groups from one piece to
// the next.
constexpr std::size_t kDecodePiece = 4000;

} // namespace

std::string Ascii6EncodeBytes(std::span<const std::uint8_t> data)
{
    std::string text(static_cast<std::size_t>(Ascii6TextLength(static_cast<std::int64_t>(data.size()))), '\0');
    char* out = text.data();
    for (std::size_t done = 0; done < data.size();) {
        const auto piece = static_cast<std::int32_t>(std::min(kEncodePiece, data.size() - done));
        out += Ascii6EncodeLines(data.data() + done, piece, out);
        done += static_cast<std::size_t>(piece);
    }
    return text;
}

std::vector<std::uint8_t> Ascii6DecodeText(std::string_view text)
{
    std::vector<std::uint8_t> bytes(Ascii6Decoder::maxFeedOutput(text.size()));
    Ascii6Decoder decoder;
    std::size_t written = 0;
    for (std::size_t done = 0; done < text.size();) {
        const std::size_t piece = std::min(kDecodePiece, text.size() - done);
        written += decoder.feed(text.data() + done, piece, bytes.data() + written);
        done += piece;
    }
    written += decoder.finish(bytes.data() + written);
    // maxFeedOutput overestimates whenever characters are skipped, so the vector shrinks to the
    // bytes actually produced.
    bytes.resize(written);
    return bytes;
}

} // namespace qm
