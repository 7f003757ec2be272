// Decryption of arbitrary bytes with arbitrary passwords on a small pad, the key-offset header,
// and encryption of the same bytes back and forth: no crash, no read outside the data, and the
// pad position advances by exactly the bytes encrypted.

#include "FuzzTempFile.h"

#include "engine/Encrypt.h"
#include "engine/KeyHeader.h"
#include "engine/Md5.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kPadSize = 5000;

const std::string& PadPath()
{
    static const std::string path = [] {
        std::string p = qmfuzz::ScratchFile("pad.key");
        std::vector<std::uint8_t> pad(kPadSize);
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
        qmfuzz::WriteScratch(p, pad.data(), pad.size());
        return p;
    }();
    return path;
}

// Exact-size copies, so that the sanitizer sees any read past the data.
std::unique_ptr<std::uint8_t[]> Copy(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size == 0 ? 1 : size]);
    if (size)
        std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    // Layout: password length, recorded key size choice, consumed (2 bytes), password, data.
    const std::size_t passwordLength = std::min<std::size_t>(data[0], size - 4);
    static const std::uint32_t kSizes[] = {1, 7, 4096, kPadSize, kPadSize + 3000};
    qm::KeyRecord key;
    key.path = PadPath();
    key.size = kSizes[data[1] % 5];
    key.consumed = static_cast<std::uint32_t>(data[2] | data[3] << 8) * ((data[1] & 0x80) ? 65537u : 1u);
    const std::string password(reinterpret_cast<const char*>(data + 4), passwordLength);
    const std::uint8_t* body = data + 4 + passwordLength;
    const auto length = static_cast<std::int32_t>(size - 4 - passwordLength);

    // Decrypting anything: a result of exactly length - 4 bytes or a refusal; the key is untouched.
    const std::uint32_t consumed = key.consumed;
    const auto input = Copy(body, static_cast<std::size_t>(length));
    std::vector<std::uint8_t> output(static_cast<std::size_t>(std::max(length - 4, 0)) + 1);
    const std::int32_t plain = qm::EncryptBuffer(qm::Direction::Decrypt, false, password, qm::kBuiltInParameters,
                                                 length, input.get(), output.data(), key);
    FUZZ_CHECK(plain == -1 || (length >= 4 && plain == length - 4));
    FUZZ_CHECK(key.consumed == consumed);

    // Encrypting the bytes and decrypting the result gives them back.
    std::vector<std::uint8_t> cipher(static_cast<std::size_t>(length) + 4);
    const std::int32_t written = qm::EncryptBuffer(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters,
                                                   length, input.get(), cipher.data(), key);
    if (written >= 0) {
        FUZZ_CHECK(written == length + 4);
        FUZZ_CHECK(key.consumed ==
                   std::min<std::uint64_t>(std::uint64_t{consumed} + static_cast<std::uint32_t>(length), UINT32_MAX));
        const auto sealed = Copy(cipher.data(), cipher.size());
        std::vector<std::uint8_t> back(static_cast<std::size_t>(length) + 1);
        FUZZ_CHECK(qm::EncryptBuffer(qm::Direction::Decrypt, false, password, qm::kBuiltInParameters, written,
                                     sealed.get(), back.data(), key) == length);
        FUZZ_CHECK(std::memcmp(back.data(), body, static_cast<std::size_t>(length)) == 0);
    }

    // The header: decoding inverts encoding for any offset, digest and generator states.
    if (size >= 28) {
        qm::Md5Digest digest;
        std::memcpy(digest.data(), data + size - 16, 16);
        std::uint32_t offset, a, b;
        std::memcpy(&offset, data + size - 28, 4);
        std::memcpy(&a, data + size - 24, 4);
        std::memcpy(&b, data + size - 20, 4);
        std::uint8_t header[4];
        qm::EncodeKeyHeader(offset, digest, a, b, qm::kBuiltInParameters, header);
        FUZZ_CHECK(qm::DecodeKeyHeader(header, digest, a, b, qm::kBuiltInParameters) == offset);
    }
    return 0;
}
