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

// The first four bytes that the text decodes to; characters outside the alphabet may come first.
bool ReadArmoredHeader(BinaryFile& file, std::uint8_t header[4])
{
    std::vector<char> text(kTextBlock);
    std::vector<std::uint8_t> bytes(Ascii6Decoder::maxFeedOutput(kTextBlock) + kHeaderSize);
    Ascii6Decoder decoder;
    std::size_t have = 0;
    for (;;) {
        const std::size_t got = file.read(text.data(), text.size());
        have += got == 0 ? decoder.finish(bytes.data() + have) : decoder.feed(text.data(), got, bytes.data() + have);
        if (have >= kHeaderSize) {
            std::copy_n(bytes.begin(), kHeaderSize, header);
            return true;
        }
        if (got == 0)
            return false;
    }
}

} // namespace

bool HeaderWithinKey(std::string_view password, const std::uint8_t header[4], const KeyRecord& key)
{
    const std::int64_t keySize = FileSize(key.path);
    if (keySize <= 0)
        return true;
    return static_cast<std::int64_t>(HeaderKeyOffset(password, header)) < keySize;
}

bool CipherFileWithinKey(std::string_view password, const std::string& path, bool armored, const KeyRecord& key)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    std::uint8_t header[kHeaderSize] = {};
    const bool read = file.isOpen() && (armored ? ReadArmoredHeader(file, header)
                                                : file.read(header, kHeaderSize) == kHeaderSize);
    return !read || HeaderWithinKey(password, header, key);
}

} // namespace qm
