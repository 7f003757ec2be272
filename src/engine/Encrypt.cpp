#include "engine/Encrypt.h"

#include "engine/Cipher.h"
#include "engine/FileBlocks.h"
#include "engine/KeyHeader.h"
#include "engine/Pad.h"
#include "platform/FileIdentity.h"
#include "platform/SafeOutput.h"

#include <cstring>
#include <limits>

namespace qm {

bool EncryptFile(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                 const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                 const BlockProgress& progress, PadFault* fault, std::int64_t inputLimit, std::uint64_t* cipherDigest)
{
    // Writing the output over its own input would destroy the data before it is read.
    if (SameFile(inputPath, outputPath))
        return false;

    const bool encrypting = direction == Direction::Encrypt;
    ChunkBuffer inBuffer;
    ChunkBuffer outBuffer;
    // The input first: a source that is missing or no regular file leaves the output's name alone.
    BinaryFile input(inputPath, BinaryFile::Mode::ReadRegular);
    if (!input.isOpen())
        return false;
    SafeOutput safeOutput(outputPath);
    BinaryFile& output = safeOutput.file();
    bool ok = inBuffer && outBuffer && output.isOpen();

    std::int64_t total = 0;
    if (ok) {
        total = input.size();
        ok = total >= 0;
    }

    CipherContext context;
    if (ok) {
        ok = InitCipherContext(direction, password, generator, key, kCipherBlock, context);
        if (ok && !encrypting)
            ok = input.read(context.header, 4) == 4;
    }
    const bool limited = inputLimit >= 0;
    if (ok && limited && total > inputLimit) {
        context.fault = {PadFault::Kind::InputGrew, inputLimit};
        ok = false;
    }
    // One window per block and one for the read that finds the end: the pad read ahead for it.
    context.padNeed = FilePadWindows(encrypting ? total : total - 4) * kCipherBlock;
    if (ok)
        ok = OpenPad(context, consume);
    // The size of the opened input, not what a caller measured by name: it may have grown, or be
    // a device whose name measures 0.
    if (ok)
        ok = CheckPadRoom(context, total);
    if (ok && encrypting)
        ok = output.write(context.header, 4) == 4;

    // Decrypting, total still counts the header, so the last block's read falls short.
    const std::int64_t plainTotal = encrypting ? total : total - 4;
    ChunkedInput blocksIn(input, inBuffer, plainTotal);
    ChunkedOutput blocksOut(output, outBuffer);
    if (cipherDigest && encrypting)
        blocksOut.digestFirst(total);
    std::int64_t done = 0;
    if (ok)
        ok = RunFileBlocks(context, blocksIn, blocksOut, total, plainTotal, progress, {}, done);
    // Bytes that appeared behind the measured end were not encrypted: the output would be cut short.
    if (ok && limited && InputGrewWhileRead(blocksIn, input, total)) {
        context.fault = {PadFault::Kind::InputGrew, inputLimit};
        ok = false;
    }
    if (ok && !blocksOut.flush())
        ok = false;
    if (ok && cipherDigest && encrypting)
        *cipherDigest = blocksOut.digest();
    // A short read that came from an error, not the end, must not pass for a complete run.
    if (ok && input.hasError())
        ok = false;

    if (fault)
        *fault = context.fault;
    // The pad read so far is recorded also when the run stops: it was handed out.
    CloseCipherContext(context);
    input.close();
    // Only a complete run replaces the output's name; anything else leaves no output at all.
    return ok && safeOutput.commit();
}

std::uint32_t HeaderKeyOffset(std::string_view password, RandomParameters generator, const std::uint8_t header[4])
{
    KeyRecord unused;
    CipherContext context;
    InitCipherContext(Direction::Decrypt, password, generator, unused, 0, context);
    const std::uint32_t offset =
        DecodeKeyHeader(header, context.digest, context.headerStateA, context.headerStateB, context.generator);
    CloseCipherContext(context);
    return offset;
}

std::int32_t EncryptBuffer(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                           std::int32_t length, const std::uint8_t* input, std::uint8_t* output, KeyRecord& key,
                           PadFault* fault)
{
    const bool encrypting = direction == Direction::Encrypt;
    if (encrypting && length > std::numeric_limits<std::int32_t>::max() - 4)
        return -1;
    const std::int32_t count = encrypting ? length : length - 4;

    CipherContext context;
    bool ok = InitCipherContext(direction, password, generator, key, count, context);
    // The header always travels through input (decrypting) or output (encrypting).
    if (ok && (encrypting ? !output || (count > 0 && !input) : !input || (count > 0 && !output)))
        ok = false;
    if (ok && !encrypting)
        std::memcpy(context.header, input, 4);
    if (ok)
        ok = OpenPad(context, consume) && CheckPadRoom(context, count);
    if (ok && encrypting)
        std::memcpy(output, context.header, 4);
    if (ok)
        ok = FillPadWindow(context) && ClaimPadWindow(context, count);
    if (ok)
        CipherBytes(count, encrypting ? input : input + 4, encrypting ? output + 4 : output, context);
    if (fault)
        *fault = context.fault;
    CloseCipherContext(context);

    if (!ok)
        return -1;
    return encrypting ? count + 4 : count;
}

} // namespace qm
