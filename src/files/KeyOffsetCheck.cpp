#include "files/KeyOffsetCheck.h"

#include "armor/Ascii6Stream.h"
#include "engine/Authenticated.h"
#include "engine/CipherDigest.h"
#include "engine/Encrypt.h"
#include "files/FileUtil.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qm {

namespace {

// Enough of the data's start for the key header of either form.
constexpr std::size_t kStartSize = kAuthPrefixSize;
constexpr std::size_t kTextBlock = 4096;

// Up to the first kStartSize bytes that the text decodes to (characters outside the alphabet may
// come first), and the number of bytes it decodes to in all. Returns how many start bytes.
std::size_t ReadArmoredStart(BinaryFile& file, std::uint8_t start[kStartSize], std::int64_t& decoded)
{
    std::vector<char> text(kTextBlock);
    std::vector<std::uint8_t> bytes(Ascii6Decoder::maxFeedOutput(kTextBlock) + kStartSize);
    Ascii6Decoder decoder;
    std::size_t have = 0;
    decoded = 0;
    for (;;) {
        const std::size_t got = file.read(text.data(), text.size());
        // Once the start is in, the rest is only counted: it is decoded over what follows it.
        std::uint8_t* out = bytes.data() + std::min(have, kStartSize);
        const std::size_t n = got == 0 ? decoder.finish(out) : decoder.feed(text.data(), got, out);
        decoded += static_cast<std::int64_t>(n);
        if (have < kStartSize)
            have = std::min(have + n, kStartSize);
        if (got == 0) {
            std::copy_n(bytes.begin(), have, start);
            return have;
        }
    }
}

} // namespace

bool HeaderWithinKey(std::string_view password, RandomParameters generator, const std::uint8_t header[4],
                     const KeyRecord& key, std::int64_t dataLength)
{
    const std::int64_t keySize = FileSize(key.path);
    if (keySize <= 0)
        return true;
    const auto offset = static_cast<std::int64_t>(HeaderKeyOffset(password, generator, header));
    return offset < keySize && offset + std::max<std::int64_t>(dataLength, 0) <= keySize;
}

std::optional<CipherSpan> ReadCipherSpan(std::string_view password, RandomParameters generator, const std::string& path,
                                         bool armored)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    if (!file.isOpen())
        return std::nullopt;
    std::uint8_t start[kStartSize] = {};
    std::int64_t total = 0;
    std::size_t read = 0;
    if (armored) {
        read = ReadArmoredStart(file, start, total);
    } else {
        total = file.size();
        read = file.read(start, kStartSize);
    }
    const std::uint8_t* header = KeyHeaderOf({start, read});
    if (!header || total < 0)
        return std::nullopt;
    // The authenticated form carries marker, version and tag around the plain form's bytes.
    const bool authenticated = header != start;
    const std::int64_t overhead = authenticated ? kAuthOverhead : 4;
    CipherSpan span{HeaderKeyOffset(password, generator, header), std::max<std::int64_t>(total - overhead, 0),
                    authenticated, total};
    return span;
}

std::optional<std::uint64_t> CipherDataDigest(const std::string& path, bool armored, const CipherSpan& span)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    if (!file.isOpen())
        return std::nullopt;
    CipherDigester digester;
    SliceDigester data(digester, span.authenticated ? static_cast<std::int64_t>(kAuthPrefixSize) : 4, span.dataLength);
    // Text decodes to fewer bytes than it has characters.
    static_assert(Ascii6Decoder::maxFeedOutput(kTextBlock) <= kTextBlock);
    std::vector<char> text(kTextBlock);
    std::vector<std::uint8_t> bytes(kTextBlock);
    Ascii6Decoder decoder;
    for (std::size_t got = 1; got != 0;) {
        if (!armored) {
            got = file.read(bytes.data(), bytes.size());
            data.feed(bytes.data(), got);
            continue;
        }
        got = file.read(text.data(), text.size());
        data.feed(bytes.data(), got == 0 ? decoder.finish(bytes.data()) : decoder.feed(text.data(), got, bytes.data()));
    }
    if (file.hasError())
        return std::nullopt;
    return digester.value();
}

bool CipherFileWithinKey(std::string_view password, RandomParameters generator, const std::string& path, bool armored,
                         const KeyRecord& key)
{
    const std::optional<CipherSpan> span = ReadCipherSpan(password, generator, path, armored);
    return !span || SpanWithinKey(*span, key);
}

bool SpanWithinKey(const CipherSpan& span, const KeyRecord& key)
{
    const std::int64_t keySize = FileSize(key.path);
    return keySize <= 0 || (static_cast<std::int64_t>(span.offset) < keySize &&
                            static_cast<std::int64_t>(span.offset) + span.dataLength <= keySize);
}

} // namespace qm
