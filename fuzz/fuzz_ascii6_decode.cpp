// ASCII-6-bit decoding of arbitrary text, three ways that must agree: the block-wise file
// decoder, the in-memory decoder, and the plain codec on the whole text at once. Characters
// outside the alphabet may stand anywhere, also across the file decoder's block limit.

#include "FuzzTempFile.h"

#include "armor/Ascii6.h"
#include "armor/Ascii6File.h"
#include "armor/Ascii6Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The file decoder reads this many characters per block; shifting text across it checks that
// values carried from one block into the next decode as if there were no limit.
constexpr std::size_t kFileDecodeBlock = 4000 * 64;

std::vector<std::uint8_t> DecodePlain(const std::string& text)
{
    std::vector<std::uint8_t> values(text.size());
    const std::int32_t count =
        qm::Ascii6FromText(qm::Ascii6Reverse(), static_cast<std::int32_t>(text.size()), text.data(), values.data());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count + 3) / 4 * 3);
    bytes.resize(static_cast<std::size_t>(qm::Ascii6Unpack(count, values.data(), bytes.data())));
    return bytes;
}

std::vector<std::uint8_t> DecodeViaFile(const std::string& text)
{
    static const std::string input = qmfuzz::ScratchFile("text");
    static const std::string output = qmfuzz::ScratchFile("bytes");
    qmfuzz::WriteScratch(input, text.data(), text.size());
    FUZZ_CHECK(qm::Ascii6DecodeFile(input, output));
    const std::string bytes = qmfuzz::ReadScratch(output);
    return {bytes.begin(), bytes.end()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the placement: for one input in four, the text begins up to 124
    // characters before the file decoder's block limit, behind a lead of whole groups of 'A'
    // (zero bytes) that keeps the costly case fast.
    const std::uint8_t control = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::uint8_t> expected = DecodePlain(text);
    FUZZ_CHECK(qm::Ascii6DecodeText(text) == expected);

    // The same values without the ignored characters decode to the same bytes.
    std::string clean;
    std::copy_if(text.begin(), text.end(), std::back_inserter(clean),
                 [](char c) { return qm::Ascii6Reverse()[static_cast<unsigned char>(c)] != 0xFF; });
    FUZZ_CHECK(qm::Ascii6DecodeText(clean) == expected);

    if ((control & 3) == 1) {
        const std::size_t lead = kFileDecodeBlock - 4 * static_cast<std::size_t>(control >> 2);
        std::vector<std::uint8_t> shiftedExpected(lead / 4 * 3, 0);
        shiftedExpected.insert(shiftedExpected.end(), expected.begin(), expected.end());
        FUZZ_CHECK(DecodeViaFile(std::string(lead, 'A') + text) == shiftedExpected);
    } else {
        FUZZ_CHECK(DecodeViaFile(text) == expected);
    }

    // Bytes survive encoding: the input read as data comes back from its own text.
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    FUZZ_CHECK(qm::Ascii6DecodeText(qm::Ascii6EncodeBytes(bytes)) == bytes);
    return 0;
}
