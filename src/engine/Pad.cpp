#include "engine/Pad.h"

#include "engine/KeyHeader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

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
constexpr std::size_t kMaxReadAhead = 1024 * 1024;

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
            context.padAheadLength = context.padFile.read(context.padAhead.get(), context.padAheadSize);
            context.padAheadPosition = 0;
            context.padAheadEnded = context.padAheadLength < context.padAheadSize;
            if (context.padAheadLength == 0)
                break;
        }
        const std::size_t take = std::min(want - got, context.padAheadLength - context.padAheadPosition);
        std::memcpy(data + got, context.padAhead.get() + context.padAheadPosition, take);
        context.padAheadPosition += take;
        got += take;
    }
    return got;
}

bool RewindPad(CipherContext& context)
{
    context.padAheadPosition = context.padAheadLength = 0;
    context.padAheadEnded = false;
    context.padOffset = 0;
    return context.padFile.seek(0);
}

} // namespace

bool OpenPad(CipherContext& context, int consume)
{
    if (!context.key)
        return false;
    const KeyRecord& key = *context.key;
    std::uint32_t offset = 0;
    if (context.mode == kModeEncrypt) {
        offset = key.consumed;
        EncodeKeyHeader(offset, context.digest, context.headerStateA, context.headerStateB, context.header);
    } else {
        offset = DecodeKeyHeader(context.header, context.digest, context.headerStateA, context.headerStateB);
    }
    if (key.size == 0)
        return false;

    context.consume = 0;
    if (consume == 1 && context.padFile.open(key.path, BinaryFile::Mode::Update))
        context.consume = 1;
    if (!context.padFile.isOpen() && !context.padFile.open(key.path, BinaryFile::Mode::Read))
        return false;

    // An offset with bit 31 set is negative as a signed 32-bit word; such data has always been
    // read from the pad's start, on both sides, and must keep decrypting.
    const bool fromStart = static_cast<std::int32_t>(offset) < 0;
    context.padOffset = fromStart ? 0 : static_cast<std::int64_t>(offset % key.size);
    if (!context.padFile.seek(context.padOffset)) {
        context.padOffset = 0;
        context.padFile.seek(0);
    }
    // Overwriting needs the file position of every window, so only plain reading reads ahead.
    if (context.consume == 0 && context.windowSize > 0 && context.windowSize <= kReadAheadWindowLimit) {
        const std::size_t size =
            std::min(kMaxReadAhead, kReadAheadWindows * static_cast<std::size_t>(context.windowSize));
        context.padAhead.reset(new (std::nothrow) std::uint8_t[size]);
        context.padAheadSize = context.padAhead ? size : 0;
    }
    context.startConsumed = key.consumed;
    context.padBytesRead = 0;
    context.padOpened = true;
    return true;
}

bool FillPadWindow(CipherContext& context)
{
    if (context.windowSize <= 0)
        return true;
    if (!context.padOpened)
        return false;
    const std::size_t size = static_cast<std::size_t>(context.windowSize);
    std::uint8_t* window = context.window.get();
    std::size_t filled = 0;
    bool ok = true;
    for (;;) {
        const std::int64_t position = context.padOffset;
        const std::size_t n = ReadPad(context, window + filled, size - filled);
        if (n == 0) {
            // The last read ended exactly at the pad's end: go on at its start like any other
            // wrap. Only a pad with nothing to read from its start (emptied) or a failing read
            // is a failure.
            if (position <= 0 || context.padFile.hasError() || !RewindPad(context))
                return false;
            continue;
        }
        if (context.consume == 1)
            ok = MarkSpent(context.padFile, position, n);
        context.padOffset += static_cast<std::int64_t>(n);
        context.padBytesRead += static_cast<std::int64_t>(n);
        filled += n;
        if (filled >= size)
            return ok;
        // A short read: the pad's end. Continue at its start.
        RewindPad(context);
        if (!ok)
            return false;
    }
}

void CloseCipherContext(CipherContext& context)
{
    if (context.mode == kModeEncrypt && context.padOpened && context.key) {
        const std::uint64_t reached =
            std::uint64_t{context.startConsumed} + static_cast<std::uint64_t>(context.padBytesRead);
        context.key->consumed =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, std::numeric_limits<std::uint32_t>::max()));
    }
    WipeCipherContext(context);
}

} // namespace qm
