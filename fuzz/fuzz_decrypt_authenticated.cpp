// Decryption of arbitrary bytes in the authenticated form (and whatever starts like it) with
// arbitrary passwords on a small pad, and sealing the same bytes: no crash, no read outside the
// data, a result only of the right length, the key never moved by decryption, and a sealed
// message that gives back its bytes and refuses any one flipped bit.

#include "FuzzTempFile.h"

#include "engine/Authenticated.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kPadSize = 5000;

const std::string& PadPath()
{
    static const std::string path = [] {
        std::string p = qmfuzz::ScratchFile("pad-authenticated.key");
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
    // Layout: password length, flags (bit 0: put marker and version in front of the body; bits 1-2:
    // recorded key size), consumed (2 bytes), password, body.
    const std::size_t passwordLength = std::min<std::size_t>(data[0], size - 4);
    static const std::uint32_t kSizes[] = {1, 4096, kPadSize, kPadSize + 3000};
    qm::KeyRecord key;
    key.path = PadPath();
    key.size = kSizes[(data[1] >> 1) % 4];
    key.consumed = static_cast<std::uint32_t>(data[2] | data[3] << 8);
    const std::string password(reinterpret_cast<const char*>(data + 4), passwordLength);
    std::vector<std::uint8_t> body;
    if (data[1] & 1) {
        body.assign(qm::kAuthMarker, qm::kAuthMarker + qm::kAuthMarkerSize);
        body.push_back(qm::kAuthVersion);
    }
    body.insert(body.end(), data + 4 + passwordLength, data + size);
    const auto length = static_cast<std::int32_t>(body.size());

    const std::uint32_t consumed = key.consumed;
    const auto input = Copy(body.data(), body.size());
    std::vector<std::uint8_t> output(body.size() + 1);
    bool authenticated = false;
    const std::int32_t plain = qm::DecryptBufferEitherForm(false, password, qm::kBuiltInParameters, length, input.get(),
                                                           output.data(), key, nullptr, &authenticated);
    FUZZ_CHECK(plain == -1 || plain == length - (authenticated ? qm::kAuthOverhead : 4));
    FUZZ_CHECK(key.consumed == consumed);
    const std::uint8_t* header = qm::KeyHeaderOf({input.get(), body.size()});
    FUZZ_CHECK(!header || (header >= input.get() && header + 4 <= input.get() + body.size()));

    std::vector<std::uint8_t> sealed(body.size() + qm::kAuthOverhead);
    const std::int32_t written = qm::EncryptBufferAuthenticated(
        qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, length, input.get(), sealed.data(), key);
    if (written >= 0) {
        FUZZ_CHECK(written == length + qm::kAuthOverhead);
        FUZZ_CHECK(key.consumed == consumed + static_cast<std::uint32_t>(length) + qm::kAuthKeyPadSize);
        const auto copy = Copy(sealed.data(), sealed.size());
        std::vector<std::uint8_t> back(body.size() + 1);
        FUZZ_CHECK(qm::DecryptBufferEitherForm(false, password, qm::kBuiltInParameters, written, copy.get(),
                                               back.data(), key) == length);
        FUZZ_CHECK(body.empty() || std::memcmp(back.data(), body.data(), body.size()) == 0);
        // One flipped bit, where the fuzzer says.
        copy[static_cast<std::size_t>(data[2]) % sealed.size()] ^= static_cast<std::uint8_t>(1u << (data[3] % 8));
        qm::AuthFailure failure;
        FUZZ_CHECK(qm::DecryptBufferEitherForm(false, password, qm::kBuiltInParameters, written, copy.get(),
                                               back.data(), key, &failure) == -1);
        FUZZ_CHECK(failure.error == qm::AuthError::TagMismatch || failure.error == qm::AuthError::UnknownVersion);
    }
    return 0;
}
