#include "files/KeyOffsetCheck.h"

#include "armor/Ascii6Stream.h"
#include "engine/Encrypt.h"
#include "files/FileUtil.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qm {

namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kTextBlock = 4096;

// The first four bytes that the text decodes to (characters outside the alphabet may come first),
// and the number of bytes it decodes to in all.
bool ReadArmoredHeader(BinaryFile& file, std::uint8_t header[4], std::int64_t& decoded)
{
    std::vector<char> text(kTextBlock);
    std::vector<std::uint8_t> bytes(Ascii6Decoder::maxFeedOutput(kTextBlock) + kHeaderSize);
    Ascii6Decoder decoder;
    std::size_t have = 0;
    decoded = 0;
    for (;;) {
        const std::size_t got = file.read(text.data(), text.size());
        // Once the header is in, the rest is only counted: it is decoded over what follows it.
        std::uint8_t* out = bytes.data() + std::min(have, kHeaderSize);
        const std::size_t n = got == 0 ? decoder.finish(out) : decoder.feed(text.data(), got, out);
        decoded += static_cast<std::int64_t>(n);
        if (have < kHeaderSize) {
            have += n;
            if (have >= kHeaderSize)
                std::copy_n(bytes.begin(), kHeaderSize, header);
        }
        if (got == 0)
            return have >= kHeaderSize;
    }
}

} // namespace

bool HeaderWithinKey(std::string_view password, const std::uint8_t header[4], const KeyRecord& key,
                     std::int64_t dataLength)
{
    const std::int64_t keySize = FileSize(key.path);
    if (keySize <= 0)
        return true;
    const auto offset = static_cast<std::int64_t>(HeaderKeyOffset(password, header));
    return offset < keySize && offset + std::max<std::int64_t>(dataLength, 0) <= keySize;
}

std::optional<CipherSpan> ReadCipherSpan(std::string_view password, const std::string& path, bool armored)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    if (!file.isOpen())
        return std::nullopt;
    std::uint8_t header[kHeaderSize] = {};
    std::int64_t total = 0;
    if (armored) {
        if (!ReadArmoredHeader(file, header, total))
            return std::nullopt;
    } else {
        total = file.size();
        if (total < static_cast<std::int64_t>(kHeaderSize) || file.read(header, kHeaderSize) != kHeaderSize)
            return std::nullopt;
    }
    return CipherSpan{HeaderKeyOffset(password, header), total - static_cast<std::int64_t>(kHeaderSize)};
}

bool CipherFileWithinKey(std::string_view password, const std::string& path, bool armored, const KeyRecord& key)
{
    const std::optional<CipherSpan> span = ReadCipherSpan(password, path, armored);
    if (!span)
        return true;
    const std::int64_t keySize = FileSize(key.path);
    return keySize <= 0 || (static_cast<std::int64_t>(span->offset) < keySize &&
                            static_cast<std::int64_t>(span->offset) + span->dataLength <= keySize);
}

} // namespace qm
