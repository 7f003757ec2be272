#include "engine/Authenticated.h"

#include "engine/Cipher.h"
#include "engine/Encrypt.h"
#include "engine/FileBlocks.h"
#include "engine/KeyHeader.h"
#include "engine/Pad.h"
#include "engine/Poly1305.h"
#include "platform/FileIdentity.h"
#include "platform/SafeOutput.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace qm {

namespace {

// A damaged marker within this many changed bits still counts as the authenticated form.
constexpr int kMarkerBitsTolerated = 4;

bool ExactMarker(const std::uint8_t* data)
{
    return std::memcmp(data, kAuthMarker, kAuthMarkerSize) == 0;
}

void WritePrefix(const std::uint8_t header[4], std::uint8_t prefix[kAuthPrefixSize])
{
    std::memcpy(prefix, kAuthMarker, kAuthMarkerSize);
    prefix[kAuthMarkerSize] = kAuthVersion;
    std::memcpy(prefix + kAuthHeaderOffset, header, 4);
}

// Pad that consumption has overwritten reads as 0xFF: a tag key of nothing else is known to
// anyone, so data that points there (a replay of a message whose pad is gone, or a header made to
// point into spent pad) must not verify. Fresh random pad looks so with a chance of 2^-256.
bool SpentKey(const std::uint8_t key[kAuthKeyPadSize])
{
    return std::all_of(key, key + kAuthKeyPadSize, [](std::uint8_t b) { return b == 0xFF; });
}

// Keeps the tag's key and a tag only as long as needed.
struct Secret32 {
    std::uint8_t bytes[kAuthKeyPadSize] = {};
    ~Secret32() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

void Report(AuthFailure* failure, AuthError error, const PadFault& pad = {})
{
    if (failure)
        *failure = {error, pad};
}

// Decrypting: the start of the data must be where a message of dataLength bytes could have been
// made: encryption never starts at 2^31 or beyond, never wraps, and never starts at or beyond the
// key's recorded size (decryption reduces the offset modulo that size). Anything else is a wrong
// password or changed data, refused before pad is read.
bool PlausibleStart(const CipherContext& context, std::int64_t dataLength)
{
    const std::uint32_t offset =
        DecodeKeyHeader(context.header, context.digest, context.headerStateA, context.headerStateB, context.generator);
    return offset < kPadStartLimit && context.padOffset == std::int64_t{offset} &&
           std::int64_t{offset} + AuthenticatedPadNeed(dataLength) <= context.padSize;
}

// Checks marker, version and length of data of size bytes, whose first
// min(size, kAuthPrefixSize) bytes are at data.
AuthError CheckPrefix(const std::uint8_t* data, std::int64_t size)
{
    if (!IsAuthenticatedForm({data, static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, kAuthMarkerSize))}))
        return AuthError::NotAuthenticated;
    if (size < kAuthMarkerSize || !ExactMarker(data))
        return AuthError::TagMismatch;
    if (size > kAuthMarkerSize && data[kAuthMarkerSize] != kAuthVersion)
        return AuthError::UnknownVersion;
    if (size < kAuthOverhead)
        return AuthError::TagMismatch; // cut short
    return AuthError::None;
}

std::int32_t EncryptBufferAuth(bool consume, std::string_view password, RandomParameters generator, std::int32_t length,
                               const std::uint8_t* input, std::uint8_t* output, KeyRecord& key, AuthFailure* failure)
{
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max() - kAuthOverhead || !output ||
        (length > 0 && !input)) {
        Report(failure, AuthError::Failed);
        return -1;
    }
    const std::int32_t need = length + static_cast<std::int32_t>(kAuthKeyPadSize);
    CipherContext context;
    // One window for the data and the tag's key: the key is read, claimed as fresh pad and (with
    // consumption on) overwritten together with the data's pad.
    bool ok = InitCipherContext(Direction::Encrypt, password, generator, key, need, context) &&
              OpenPad(context, consume) && CheckPadRoom(context, need) && FillPadWindow(context) &&
              ClaimPadWindow(context, need);
    const std::uint8_t* tagKey = context.window ? context.window.get() + length : nullptr;
    if (ok && SpentKey(tagKey)) {
        context.fault = {PadFault::Kind::PadSpent, context.windowPosition + length};
        ok = false;
    }
    Poly1305 mac;
    if (ok) {
        WritePrefix(context.header, output);
        CipherBytes(length, input, output + kAuthPrefixSize, context);
        ok = mac.init(tagKey) && mac.update(output, static_cast<std::size_t>(kAuthPrefixSize + length)) &&
             mac.final(output + kAuthPrefixSize + length);
    }
    Report(failure, ok ? AuthError::None : AuthError::Failed, context.fault);
    CloseCipherContext(context);
    return ok ? length + static_cast<std::int32_t>(kAuthOverhead) : -1;
}

std::int32_t DecryptBufferAuth(bool consume, std::string_view password, RandomParameters generator, std::int32_t length,
                               const std::uint8_t* input, std::uint8_t* output, KeyRecord& key, AuthFailure* failure)
{
    if (!input || length < 0) {
        Report(failure, AuthError::Failed);
        return -1;
    }
    if (const AuthError error = CheckPrefix(input, length); error != AuthError::None) {
        Report(failure, error);
        return -1;
    }
    const std::int32_t count = length - static_cast<std::int32_t>(kAuthOverhead);
    if (count > 0 && !output) {
        Report(failure, AuthError::Failed);
        return -1;
    }
    CipherContext context;
    bool ok = InitCipherContext(Direction::Decrypt, password, generator, key,
                                count + static_cast<std::int32_t>(kAuthKeyPadSize), context);
    if (ok) {
        std::memcpy(context.header, input + kAuthHeaderOffset, 4);
        ok = OpenPadEraseLater(context, consume);
    }
    AuthError error = ok ? AuthError::None : AuthError::Failed;
    if (ok && !PlausibleStart(context, count))
        error = AuthError::TagMismatch;
    if (error == AuthError::None && !FillPadWindow(context))
        error = AuthError::Failed;
    if (error == AuthError::None) {
        const std::uint8_t* tagKey = context.window.get() + count;
        Secret32 tag;
        Poly1305 mac;
        if (!mac.init(tagKey) || !mac.update(input, static_cast<std::size_t>(kAuthPrefixSize + count)) ||
            !mac.final(tag.bytes))
            error = AuthError::Failed;
        else if (SpentKey(tagKey) || CRYPTO_memcmp(tag.bytes, input + kAuthPrefixSize + count, kAuthTagSize) != 0)
            error = AuthError::TagMismatch;
    }
    // Only verified data is deciphered, and its pad goes only after that.
    if (error == AuthError::None) {
        CipherBytes(count, input + kAuthPrefixSize, output, context);
        if (!ErasePad(context, context.windowPosition, AuthenticatedPadNeed(count)))
            error = AuthError::PadNotErased;
    }
    Report(failure, error);
    CloseCipherContext(context);
    return error == AuthError::None ? count : -1;
}

bool EncryptFileAuth(bool consume, std::string_view password, RandomParameters generator, const std::string& inputPath,
                     const std::string& outputPath, KeyRecord& key, const BlockProgress& progress, AuthFailure* failure,
                     std::int64_t inputLimit, std::uint64_t* cipherDigest)
{
    Report(failure, AuthError::Failed);
    if (SameFile(inputPath, outputPath))
        return false;
    ChunkBuffer inBuffer;
    ChunkBuffer outBuffer;
    BinaryFile input(inputPath, BinaryFile::Mode::ReadRegular);
    if (!input.isOpen())
        return false;
    SafeOutput safeOutput(outputPath);
    BinaryFile& output = safeOutput.file();
    bool ok = inBuffer && outBuffer && output.isOpen();

    const std::int64_t total = ok ? input.size() : -1;
    ok = ok && total >= 0;

    CipherContext context;
    // Pad was reserved for inputLimit bytes: a larger input would read pad beyond it.
    if (ok && inputLimit >= 0 && total > inputLimit) {
        Report(failure, AuthError::Failed, {PadFault::Kind::InputGrew, inputLimit});
        return false;
    }
    ok = ok && InitCipherContext(Direction::Encrypt, password, generator, key, kCipherBlock, context);
    context.padNeed = FilePadWindows(total) * kCipherBlock;
    ok = ok && OpenPad(context, consume) && CheckPadRoom(context, AuthenticatedPadNeed(total));
    // The tag's key lies behind the data's pad, but the tag runs along with the data: it is read
    // ahead here, and overwritten (consumption on) when the blocks' windows pass it.
    const std::int64_t keyPosition = context.padOffset + total;
    Secret32 tagKey;
    ok = ok && ReadPadAt(context, keyPosition, tagKey.bytes, kAuthKeyPadSize);
    if (ok && SpentKey(tagKey.bytes)) {
        context.fault = {PadFault::Kind::PadSpent, keyPosition};
        ok = false;
    }
    Poly1305 mac;
    std::uint8_t prefix[kAuthPrefixSize];
    if (ok) {
        WritePrefix(context.header, prefix);
        ok = mac.init(tagKey.bytes) && mac.update(prefix, sizeof prefix) &&
             output.write(prefix, sizeof prefix) == sizeof prefix;
    }

    ChunkedInput blocksIn(input, inBuffer, total);
    ChunkedOutput blocksOut(output, outBuffer);
    if (cipherDigest)
        blocksOut.digestFirst(total);
    std::int64_t done = 0;
    const CipherTap tap = [&mac](const std::uint8_t* data, std::size_t count) { return mac.update(data, count); };
    ok = ok && RunFileBlocks(context, blocksIn, blocksOut, total, total, progress, tap, done);
    // The tag's key belongs to this length only; and the windows read must have passed the key,
    // so that it is recorded as used (and overwritten with consumption on).
    ok = ok && done == total && context.padOffset >= keyPosition + kAuthKeyPadSize && !input.hasError();
    // Bytes that appeared behind the measured end were not encrypted: the output would be cut short.
    if (ok && inputLimit >= 0 && InputGrewWhileRead(blocksIn, input, total)) {
        context.fault = {PadFault::Kind::InputGrew, inputLimit};
        ok = false;
    }
    if (ok) {
        std::uint8_t* tag = blocksOut.reserve(kAuthTagSize);
        ok = tag && mac.final(tag);
        if (ok)
            blocksOut.commit(kAuthTagSize);
    }
    ok = ok && blocksOut.flush();
    if (ok && cipherDigest)
        *cipherDigest = blocksOut.digest();

    Report(failure, ok ? AuthError::None : AuthError::Failed, context.fault);
    CloseCipherContext(context);
    input.close();
    if (ok && !safeOutput.commit()) {
        Report(failure, AuthError::Failed);
        return false;
    }
    return ok;
}

bool DecryptFileAuth(bool consume, std::string_view password, RandomParameters generator, const std::string& inputPath,
                     const std::string& outputPath, KeyRecord& key, const BlockProgress& progress, AuthFailure* failure,
                     std::int64_t inputLimit)
{
    Report(failure, AuthError::Failed);
    if (SameFile(inputPath, outputPath))
        return false;
    BinaryFile input(inputPath, BinaryFile::Mode::ReadRegular);
    if (!input.isOpen())
        return false;
    const std::int64_t total = input.size();
    // The range on record was measured for inputLimit bytes: a larger file would read pad beyond it.
    if (inputLimit >= 0 && total > inputLimit) {
        Report(failure, AuthError::Failed, {PadFault::Kind::InputGrew, inputLimit});
        return false;
    }
    std::uint8_t prefix[kAuthPrefixSize] = {};
    const std::size_t got = total >= 0 ? input.read(prefix, sizeof prefix) : 0;
    if (total < 0 || got < static_cast<std::size_t>(std::min<std::int64_t>(total, kAuthPrefixSize)))
        return false;
    // Nothing is created for data that is not in this form, or damaged before its first block.
    if (const AuthError error = CheckPrefix(prefix, total); error != AuthError::None) {
        Report(failure, error);
        return false;
    }
    const std::int64_t count = total - kAuthOverhead;

    ChunkBuffer inBuffer;
    ChunkBuffer outBuffer;
    SafeOutput safeOutput(outputPath);
    BinaryFile& output = safeOutput.file();
    CipherContext context;
    bool ok = inBuffer && outBuffer && output.isOpen() &&
              InitCipherContext(Direction::Decrypt, password, generator, key, kCipherBlock, context);
    if (ok) {
        std::memcpy(context.header, prefix + kAuthHeaderOffset, 4);
        context.padNeed = FilePadWindows(count) * kCipherBlock;
        ok = OpenPadEraseLater(context, consume);
    }
    AuthError error = ok ? AuthError::None : AuthError::Failed;
    const std::int64_t start = context.padOffset;
    if (error == AuthError::None && !PlausibleStart(context, count))
        error = AuthError::TagMismatch;
    Secret32 tagKey;
    if (error == AuthError::None && !ReadPadAt(context, start + count, tagKey.bytes, kAuthKeyPadSize))
        error = AuthError::Failed;
    if (error == AuthError::None && SpentKey(tagKey.bytes))
        error = AuthError::TagMismatch;
    Poly1305 mac;
    if (error == AuthError::None && !(mac.init(tagKey.bytes) && mac.update(prefix, sizeof prefix)))
        error = AuthError::Failed;

    // The tag follows the data: read with it.
    ChunkedInput blocksIn(input, inBuffer, count + kAuthTagSize);
    ChunkedOutput blocksOut(output, outBuffer);
    std::int64_t done = 0;
    const CipherTap tap = [&mac](const std::uint8_t* data, std::size_t n) { return mac.update(data, n); };
    if (error == AuthError::None && !(RunFileBlocks(context, blocksIn, blocksOut, count, count, progress, tap, done) &&
                                      done == count && blocksOut.flush()))
        error = AuthError::Failed;
    if (error == AuthError::None) {
        const std::uint8_t* stored = nullptr;
        Secret32 tag;
        if (blocksIn.read(kAuthTagSize, stored) != kAuthTagSize || input.hasError() || !mac.final(tag.bytes))
            error = AuthError::Failed;
        else if (CRYPTO_memcmp(tag.bytes, stored, kAuthTagSize) != 0)
            error = AuthError::TagMismatch;
    }
    input.close();
    // The plaintext appears only now, verified; a mismatch leaves the temporary to be discarded.
    if (error == AuthError::None && !safeOutput.commit())
        error = AuthError::Failed;
    // The pad goes last: a failure before leaves the message decryptable again.
    if (error == AuthError::None && !ErasePad(context, start, AuthenticatedPadNeed(count)))
        error = AuthError::PadNotErased;
    Report(failure, error);
    CloseCipherContext(context);
    return error == AuthError::None;
}

} // namespace

bool IsAuthenticatedForm(std::span<const std::uint8_t> data)
{
    if (data.size() >= static_cast<std::size_t>(kAuthMarkerSize)) {
        int changed = 0;
        for (std::int64_t i = 0; i < kAuthMarkerSize; ++i)
            changed += std::popcount(static_cast<unsigned>(data[i] ^ kAuthMarker[i]));
        return changed <= kMarkerBitsTolerated;
    }
    return data.size() >= 4 && std::memcmp(data.data(), kAuthMarker, data.size()) == 0;
}

const std::uint8_t* KeyHeaderOf(std::span<const std::uint8_t> start)
{
    const std::size_t head = std::min<std::size_t>(start.size(), kAuthMarkerSize);
    const std::size_t at = IsAuthenticatedForm(start.first(head)) ? kAuthHeaderOffset : 0;
    return start.size() >= at + 4 ? start.data() + at : nullptr;
}

bool IsAuthenticatedFile(const std::string& path)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    std::uint8_t start[kAuthMarkerSize];
    const std::size_t n = file.isOpen() ? file.read(start, sizeof start) : 0;
    return IsAuthenticatedForm({start, n});
}

std::int32_t EncryptBufferAuthenticated(Direction direction, bool consume, std::string_view password,
                                        RandomParameters generator, std::int32_t length, const std::uint8_t* input,
                                        std::uint8_t* output, KeyRecord& key, AuthFailure* failure)
{
    if (direction == Direction::Encrypt)
        return EncryptBufferAuth(consume, password, generator, length, input, output, key, failure);
    if (direction == Direction::Decrypt)
        return DecryptBufferAuth(consume, password, generator, length, input, output, key, failure);
    Report(failure, AuthError::Failed);
    return -1;
}

bool EncryptFileAuthenticated(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                              const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                              const BlockProgress& progress, AuthFailure* failure, std::int64_t inputLimit,
                              std::uint64_t* cipherDigest)
{
    if (direction == Direction::Encrypt)
        return EncryptFileAuth(consume, password, generator, inputPath, outputPath, key, progress, failure, inputLimit,
                               cipherDigest);
    if (direction == Direction::Decrypt)
        return DecryptFileAuth(consume, password, generator, inputPath, outputPath, key, progress, failure, inputLimit);
    Report(failure, AuthError::Failed);
    return false;
}

bool DecryptFileEitherForm(bool consume, std::string_view password, RandomParameters generator,
                           const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                           const BlockProgress& progress, AuthFailure* failure, bool* authenticated,
                           std::int64_t inputLimit)
{
    const bool isAuthenticated = IsAuthenticatedFile(inputPath);
    if (authenticated)
        *authenticated = isAuthenticated;
    if (isAuthenticated)
        return DecryptFileAuth(consume, password, generator, inputPath, outputPath, key, progress, failure, inputLimit);
    PadFault fault;
    const bool ok = EncryptFile(Direction::Decrypt, consume, password, generator, inputPath, outputPath, key, progress,
                                &fault, inputLimit);
    Report(failure, ok ? AuthError::None : AuthError::Failed, fault);
    return ok;
}

std::int32_t DecryptBufferEitherForm(bool consume, std::string_view password, RandomParameters generator,
                                     std::int32_t length, const std::uint8_t* input, std::uint8_t* output,
                                     KeyRecord& key, AuthFailure* failure, bool* authenticated)
{
    const std::size_t head = static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, kAuthMarkerSize));
    const bool isAuthenticated = input && IsAuthenticatedForm({input, head});
    if (authenticated)
        *authenticated = isAuthenticated;
    if (isAuthenticated)
        return DecryptBufferAuth(consume, password, generator, length, input, output, key, failure);
    PadFault fault;
    const std::int32_t written =
        EncryptBuffer(Direction::Decrypt, consume, password, generator, length, input, output, key, &fault);
    Report(failure, written >= 0 ? AuthError::None : AuthError::Failed, fault);
    return written;
}

} // namespace qm
