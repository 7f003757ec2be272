#include "engine/Encrypt.h"

#include "engine/Cipher.h"
#include "engine/Pad.h"
#include "platform/FileIdentity.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace qm {

namespace {

// The two block buffers of a file run, wiped when released: they held plaintext.
struct BlockBuffers {
    std::unique_ptr<std::uint8_t[]> memory{new (std::nothrow) std::uint8_t[2 * kCipherBlock]};
    std::uint8_t* in() { return memory.get(); }
    std::uint8_t* out() { return memory.get() + kCipherBlock; }
    ~BlockBuffers()
    {
        if (memory)
            OPENSSL_cleanse(memory.get(), 2 * kCipherBlock);
    }
};

} // namespace

bool EncryptFile(int mode, int consume, std::string_view password, const std::string& inputPath,
                 const std::string& outputPath, KeyRecord& key, const EncryptProgress& progress)
{
    // Writing the output over its own input would destroy the data before it is read.
    if (SameFile(inputPath, outputPath))
        return false;

    const bool encrypting = mode == kModeEncrypt;
    BlockBuffers buffers;
    BinaryFile input(inputPath, BinaryFile::Mode::Read);
    BinaryFile output(outputPath, BinaryFile::Mode::Create);
    bool ok = buffers.memory && input.isOpen() && output.isOpen();

    std::int64_t total = 0;
    if (ok) {
        total = input.size();
        ok = total >= 0;
    }

    CipherContext context;
    if (ok) {
        ok = InitCipherContext(mode, password, key, kCipherBlock, context);
        if (ok && !encrypting)
            ok = input.read(context.header, 4) == 4;
    }
    if (ok)
        ok = OpenPad(context, consume);
    if (ok && encrypting)
        ok = output.write(context.header, 4) == 4;

    const std::int64_t plainTotal = encrypting ? total : total - 4;
    std::int64_t done = 0;
    bool inputEnded = false;
    while (ok && !inputEnded) {
        if (!FillPadWindow(context)) {
            ok = false;
            break;
        }
        // Decrypting, total still counts the header, so the last block's read falls short.
        const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(total - done, 0, kCipherBlock));
        const std::size_t n = input.read(buffers.in(), want);
        inputEnded = n < want;
        if (n == 0)
            break;
        CipherBytes(static_cast<std::int32_t>(n), buffers.in(), buffers.out(), context);
        if (output.write(buffers.out(), n) != n) {
            ok = false;
            break;
        }
        done += static_cast<std::int64_t>(n);
        if (progress && progress(done, plainTotal))
            ok = false;
    }
    // A short read that came from an error, not the end, must not pass for a complete run.
    if (ok && input.hasError())
        ok = false;

    CloseCipherContext(context);
    input.close();
    // Buffered data is written only now; a failed flush is a short write.
    return output.close() && ok;
}

std::int32_t EncryptBuffer(int mode, int consume, std::string_view password, std::int32_t length,
                           const std::uint8_t* input, std::uint8_t* output, KeyRecord& key)
{
    const bool encrypting = mode == kModeEncrypt;
    if (encrypting && length > std::numeric_limits<std::int32_t>::max() - 4)
        return -1;
    const std::int32_t count = encrypting ? length : length - 4;

    CipherContext context;
    bool ok = InitCipherContext(mode, password, key, count, context);
    // The header always travels through input (decrypting) or output (encrypting).
    if (ok && (encrypting ? !output || (count > 0 && !input) : !input || (count > 0 && !output)))
        ok = false;
    if (ok && !encrypting)
        std::memcpy(context.header, input, 4);
    if (ok)
        ok = OpenPad(context, consume);
    if (ok && encrypting)
        std::memcpy(output, context.header, 4);
    if (ok)
        ok = FillPadWindow(context);
    if (ok)
        CipherBytes(count, encrypting ? input : input + 4, encrypting ? output + 4 : output, context);
    CloseCipherContext(context);

    if (!ok)
        return -1;
    return encrypting ? count + 4 : count;
}

} // namespace qm
