#include "files/KeyOffsetCheck.h"

#include "armor/Ascii6Stream.h"
#include "engine/Authenticated.h"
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

// Up to the first kStartSize bytes that the text decodes to; characters outside the alphabet may
// come first. Returns how many.
std::size_t ReadArmoredStart(BinaryFile& file, std::uint8_t start[kStartSize])
{
    std::vector<char> text(kTextBlock);
    std::vector<std::uint8_t> bytes(Ascii6Decoder::maxFeedOutput(kTextBlock) + kStartSize);
    Ascii6Decoder decoder;
    std::size_t have = 0;
    for (;;) {
        const std::size_t got = file.read(text.data(), text.size());
        have += got == 0 ? decoder.finish(bytes.data() + have) : decoder.feed(text.data(), got, bytes.data() + have);
        if (have >= kStartSize || got == 0) {
            have = std::min(have, kStartSize);
            std::copy_n(bytes.begin(), have, start);
            return have;
        }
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
    std::uint8_t start[kStartSize] = {};
    const std::size_t read = !file.isOpen() ? 0 : armored ? ReadArmoredStart(file, start) : file.read(start, kStartSize);
    const std::uint8_t* header = KeyHeaderOf({start, read});
    return !header || HeaderWithinKey(password, header, key);
}

} // namespace qm
