#include "engine/Pad.h"

#include "engine/KeyHeader.h"
#include "engine/SpentPad.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <limits>
#include <memory>

namespace qm {

namespace {

constexpr std::size_t kSpentChunk = 8192;

const std::uint8_t* SpentBytes()
{
    static const std::array<std::uint8_t, kSpentChunk> bytes = [] {
        std::array<std::uint8_t, kSpentChunk> b;
        b.fill(0xFF);
        return b;
    }();
    return bytes.data();
}

bool MarkSpent(BinaryFile& file, std::int64_t position, std::size_t count)
{
    if (!file.seek(position))
        return false;
    std::size_t written = 0;
    while (written < count) {
        const std::size_t chunk = std::min(kSpentChunk, count - written);
        const std::size_t n = file.write(SpentBytes(), chunk);
        written += n;
        if (n != chunk)
            break;
    }
    // The stream switches back to reading: reposition just after the bytes read.
    return file.seek(position + static_cast<std::int64_t>(count)) && written == count;
}

// Windows up to this size read ahead, this many windows at a time, at most kMaxReadAhead bytes.
constexpr std::int32_t kReadAheadWindowLimit = 64 * 1024;
constexpr std::size_t kReadAheadWindows = 128;
constexpr std::size_t kMaxReadAhead = kChunkSize;

// Waits for a pad chunk still being read ahead and drops it: the file is the caller's again.
void SettlePadAhead(CipherContext& context)
{
    if (context.padAheadPending.valid())
        context.padAheadPending.get();
}

// Reads the next chunk of a pad larger than one on another thread, as far as the run needs it.
void ReadPadAhead(CipherContext& context)
{
    if (context.padAheadEnded || context.padNeed <= context.padAheadRequested)
        return;
    if (!context.padAheadNext)
        context.padAheadNext = std::make_unique<ChunkBuffer>();
    if (!*context.padAheadNext)
        return;
    ChunkBuffer* next = context.padAheadNext.get();
    context.padAheadPending = RunBeside([&context, next] {
        const std::size_t n = context.padFile.read(next->data(), context.padAheadSize);
        next->used(n);
        return n;
    });
    if (context.padAheadPending.valid())
        context.padAheadRequested += static_cast<std::int64_t>(context.padAheadSize);
}

// Reads like one direct read of the pad file: fewer bytes than wanted only at its end.
std::size_t ReadPad(CipherContext& context, std::uint8_t* data, std::size_t want)
{
    if (!context.padAhead)
        return context.padFile.read(data, want);
    std::size_t got = 0;
    while (got < want) {
        if (context.padAheadPosition == context.padAheadLength) {
            if (context.padAheadEnded)
                break;
            if (context.padAheadPending.valid()) {
                context.padAheadLength = context.padAheadPending.get();
                std::swap(context.padAhead, context.padAheadNext);
            } else {
                context.padAheadLength = context.padFile.read(context.padAhead->data(), context.padAheadSize);
                context.padAhead->used(context.padAheadLength);
                context.padAheadRequested += static_cast<std::int64_t>(context.padAheadSize);
            }
            context.padAheadPosition = 0;
            context.padAheadEnded = context.padAheadLength < context.padAheadSize;
            if (context.padAheadLength == 0)
                break;
            ReadPadAhead(context);
        }
        const std::size_t take = std::min(want - got, context.padAheadLength - context.padAheadPosition);
        std::memcpy(data + got, context.padAhead->data() + context.padAheadPosition, take);
        context.padAheadPosition += take;
        got += take;
    }
    return got;
}

bool RewindPad(CipherContext& context)
{
    SettlePadAhead(context);
    context.padAheadPosition = context.padAheadLength = 0;
    context.padAheadEnded = false;
    context.padOffset = 0;
    return context.padFile.seek(0);
}

bool Refuse(CipherContext& context, PadFault::Kind kind, std::int64_t position)
{
    context.fault = {kind, position};
    return false;
}

bool OpenPadAs(CipherContext& context, bool consume, bool eraseLater)
{
    if (!context.key)
        return false;
    const KeyRecord& key = *context.key;
    const bool encrypting = context.direction == Direction::Encrypt;
    std::uint32_t offset = 0;
    if (encrypting) {
        offset = key.consumed;
        EncodeKeyHeader(offset, context.digest, context.headerStateA, context.headerStateB, context.generator,
                        context.header);
        // Such a header would be read from the pad's start: used pad.
        if (offset >= kPadStartLimit)
            return Refuse(context, PadFault::Kind::StartBeyondLimit, offset);
    } else {
        offset = DecodeKeyHeader(context.header, context.digest, context.headerStateA, context.headerStateB,
                                 context.generator);
    }
    if (key.size == 0)
        return false;

    context.consume = false;
    context.eraseLater = false;
    if (consume && context.padFile.open(key.path, BinaryFile::Mode::Update))
        (eraseLater ? context.eraseLater : context.consume) = true;
    if (!context.padFile.isOpen() && !context.padFile.open(key.path, BinaryFile::Mode::Read))
        return false;
    // Measured on the opened file: the name may meanwhile stand for another file.
    context.padSize = context.padFile.size();
    if (context.padSize < 0)
        return false;

    if (encrypting) {
        // Encrypting never reduces the position modulo the size: that would hand out used pad.
        if (offset > context.padSize)
            return Refuse(context, PadFault::Kind::PadShrank, context.padSize);
        context.padOffset = offset;
    } else {
        context.padOffset = static_cast<std::int64_t>(DecryptionPadStart(offset, key.size));
    }
    if (!context.padFile.seek(context.padOffset)) {
        if (encrypting)
            return false;
        context.padOffset = 0;
        context.padFile.seek(0);
    }
    // Overwriting needs the file position of every window, so only plain reading reads ahead.
    if (!context.consume && context.windowSize > 0 && context.windowSize <= kReadAheadWindowLimit) {
        std::size_t size = std::min(kMaxReadAhead, kReadAheadWindows * static_cast<std::size_t>(context.windowSize));
        if (context.padNeed > 0)
            size = std::min(size, static_cast<std::size_t>(context.padNeed));
        context.padAhead = std::make_unique<ChunkBuffer>();
        context.padAheadSize = *context.padAhead ? size : 0;
        if (!*context.padAhead)
            context.padAhead.reset();
    }
    context.startConsumed = key.consumed;
    context.padBytesRead = 0;
    context.padOpened = true;
    return true;
}

} // namespace

std::uint64_t DecryptionPadStart(std::uint32_t offset, std::uint64_t size)
{
    // An offset with bit 31 set is negative as a signed 32-bit word; such data has always been
    // read from the pad's start and must keep decrypting.
    if (static_cast<std::int32_t>(offset) < 0 || size == 0)
        return 0;
    return offset % size;
}

bool OpenPad(CipherContext& context, bool consume)
{
    return OpenPadAs(context, consume, false);
}

bool OpenPadEraseLater(CipherContext& context, bool consume)
{
    return OpenPadAs(context, consume, true);
}

bool ReadPadAt(CipherContext& context, std::int64_t position, std::uint8_t* data, std::size_t count)
{
    SettlePadAhead(context);
    if (!context.padOpened || position < 0 || !context.padFile.seek(position))
        return false;
    const bool complete = context.padFile.read(data, count) == count;
    // What was read ahead is no longer where the file stands: read the next window afresh.
    context.padAheadPosition = context.padAheadLength = 0;
    context.padAheadEnded = false;
    return context.padFile.seek(context.padOffset) && complete;
}

bool ErasePad(CipherContext& context, std::int64_t position, std::int64_t count)
{
    if (!context.padOpened || !context.eraseLater || count <= 0)
        return true;
    SettlePadAhead(context);
    return MarkSpent(context.padFile, position, static_cast<std::size_t>(count)) && context.padFile.flush();
}

bool FillPadWindow(CipherContext& context)
{
    if (context.windowSize <= 0)
        return true;
    if (!context.padOpened)
        return false;
    const bool encrypting = context.direction == Direction::Encrypt;
    const std::size_t size = static_cast<std::size_t>(context.windowSize);
    std::uint8_t* window = context.window.get();
    context.windowPosition = context.padOffset;
    context.windowFilled = 0;
    std::size_t filled = 0;
    bool ok = true;
    for (;;) {
        const std::int64_t position = context.padOffset;
        std::size_t want = size - filled;
        // Encrypting stops at the pad's end; ClaimPadWindow refuses the data that would need more.
        if (encrypting)
            want = static_cast<std::size_t>(
                std::clamp<std::int64_t>(context.padSize - position, 0, static_cast<std::int64_t>(want)));
        if (want == 0)
            return ok;
        const std::size_t n = ReadPad(context, window + filled, want);
        // Fewer bytes than the pad had when it was opened: it shrank (or cannot be read), and
        // going on at its start would reuse pad. Decrypting wraps at a short read as ever and
        // fails on an empty one.
        if (n < want && position + static_cast<std::int64_t>(n) < context.padSize && (encrypting || n == 0)) {
            if (!context.padFile.hasError())
                context.fault = {PadFault::Kind::PadShrank, position + static_cast<std::int64_t>(n)};
            return false;
        }
        if (n == 0) {
            // Decrypting, a window may start exactly at the pad's end: go on at its start like
            // any other wrap. Only an empty pad fails.
            if (position <= 0 || !RewindPad(context))
                return false;
            continue;
        }
        if (context.consume)
            ok = MarkSpent(context.padFile, position, n);
        context.padOffset += static_cast<std::int64_t>(n);
        context.padBytesRead += static_cast<std::int64_t>(n);
        filled += n;
        context.windowFilled = static_cast<std::int32_t>(filled);
        if (filled >= size || !ok)
            return ok;
        if (!encrypting)
            RewindPad(context); // a short read: the pad's end; decrypting continues at its start
    }
}

bool CheckPadRoom(CipherContext& context, std::int64_t count)
{
    if (context.direction != Direction::Encrypt || !context.padOpened)
        return true;
    if (count > context.padSize - context.padOffset)
        return Refuse(context, PadFault::Kind::PadEnded, context.padSize);
    // Decryption reduces the header's offset modulo the key's recorded size; a start at or beyond
    // that size (the file grew since it was measured) would not decrypt to what was encrypted.
    if (count > 0 && context.padOffset >= static_cast<std::int64_t>(context.key->size))
        return Refuse(context, PadFault::Kind::PadEnded, context.key->size);
    return true;
}

bool ClaimPadWindow(CipherContext& context, std::int32_t count)
{
    if (context.direction != Direction::Encrypt || count <= 0)
        return true;
    if (count > context.windowFilled)
        return Refuse(context, PadFault::Kind::PadEnded, context.windowPosition + context.windowFilled);
    if (const auto run = FindSpentRun(context.window.get(), static_cast<std::size_t>(count), context.spentCarry))
        return Refuse(context, PadFault::Kind::PadSpent, context.windowPosition + *run);
    // Pad left over in the window is skipped, so a run cannot go on into the next window.
    if (count < context.windowSize)
        context.spentCarry = 0;
    return true;
}

void CloseCipherContext(CipherContext& context)
{
    if (context.direction == Direction::Encrypt && context.padOpened && context.key) {
        const std::uint64_t reached =
            std::uint64_t{context.startConsumed} + static_cast<std::uint64_t>(context.padBytesRead);
        context.key->consumed =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, std::numeric_limits<std::uint32_t>::max()));
    }
    WipeCipherContext(context);
}

} // namespace qm
