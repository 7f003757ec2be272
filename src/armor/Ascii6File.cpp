#include "armor/Ascii6File.h"

#include "armor/Ascii6Stream.h"
#include "engine/RunBuffers.h"
#include "platform/BinaryFile.h"
#include "platform/FileIdentity.h"
#include "platform/SafeOutput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

// 3000 bytes give exactly 4000 characters, 100 full lines, so only the last block has a tail.
// Many blocks are read at once to save system calls; the text does not depend on it.
constexpr std::int64_t kBlocksPerRead = 64;
constexpr std::int64_t kEncodeBlock = 3000 * kBlocksPerRead;
constexpr std::int64_t kDecodeBlock = 4000 * kBlocksPerRead;
static_assert(kDecodeBlock <= static_cast<std::int64_t>(kChunkCapacity) &&
              kEncodeBlock <= static_cast<std::int64_t>(kChunkCapacity));

struct OpenFiles {
    BinaryFile input;
    SafeOutput output;
    std::int64_t length = -1;
};

// Opens the input, and only when it is a readable regular file the output's temporary beside
// the target, then measures the input. Returns false when either failed.
bool openBoth(const std::string& inputPath, const std::string& outputPath, OpenFiles& files)
{
    if (!files.input.open(inputPath, BinaryFile::Mode::ReadRegular) || !files.output.open(outputPath))
        return false;
    files.length = files.input.size();
    return files.length >= 0;
}

// Reads up to size bytes; false on a read error (a short read at the end is no error).
bool readBlock(BinaryFile& file, void* data, std::size_t size, std::size_t& got)
{
    got = file.read(data, size);
    return got == size || !file.hasError();
}

bool writeAll(BinaryFile& file, const void* data, std::size_t size)
{
    return size == 0 || file.write(data, size) == size;
}

bool stopRequested(const BlockProgress& progress, std::int64_t done, std::int64_t total)
{
    return progress && progress(done, total);
}

} // namespace

bool Ascii6EncodeFile(const std::string& inputPath, const std::string& outputPath, const BlockProgress& progress)
{
    if (SameFile(inputPath, outputPath))
        return false;
    OpenFiles files;
    if (!openBoth(inputPath, outputPath, files))
        return false;

    // The batch's buffers where there are any (RunBuffers.h); the bytes may be plaintext.
    ChunkBuffer bytes;
    ChunkBuffer textBuffer;
    char* text = reinterpret_cast<char*>(textBuffer.data());
    bool ok = bytes && textBuffer;
    bool stopped = false;
    for (std::int64_t done = 0; ok && done < files.length;) {
        const auto want = static_cast<std::size_t>(std::min(kEncodeBlock, files.length - done));
        std::size_t got = 0;
        ok = readBlock(files.input, bytes.data(), want, got);
        bytes.used(got);
        if (!ok || got == 0)
            break; // an input that ends early ends the text there
        const std::size_t characters = Ascii6EncodeLines(bytes.data(), static_cast<std::int32_t>(got), text);
        textBuffer.used(characters);
        ok = writeAll(files.output.file(), text, characters);
        done += static_cast<std::int64_t>(got);
        stopped = stopRequested(progress, done, files.length);
        if (stopped || got < want)
            break;
    }
    // Only a complete conversion replaces the output's name; a stopped one leaves no output.
    return ok && !stopped && files.output.commit();
}

bool Ascii6DecodeFile(const std::string& inputPath, const std::string& outputPath, const BlockProgress& progress)
{
    if (SameFile(inputPath, outputPath))
        return false;
    OpenFiles files;
    if (!openBoth(inputPath, outputPath, files))
        return false;

    ChunkBuffer textBuffer;
    ChunkBuffer bytes; // may be plaintext
    char* text = reinterpret_cast<char*>(textBuffer.data());
    Ascii6Decoder decoder; // carries the values of an incomplete group from block to block
    bool ok = bytes && textBuffer;
    bool stopped = false;
    for (std::int64_t done = 0; ok && done < files.length;) {
        const auto want = static_cast<std::size_t>(std::min(kDecodeBlock, files.length - done));
        std::size_t got = 0;
        ok = readBlock(files.input, text, want, got);
        textBuffer.used(got);
        if (!ok || got == 0)
            break;
        const std::size_t decoded = decoder.feed(text, got, bytes.data());
        bytes.used(decoded);
        ok = writeAll(files.output.file(), bytes.data(), decoded);
        done += static_cast<std::int64_t>(got);
        stopped = stopRequested(progress, done, files.length);
        if (stopped || got < want)
            break;
    }
    // The tail is decoded only once the whole input was read, so grouping ignores block limits.
    if (ok && !stopped) {
        const std::size_t tail = decoder.finish(bytes.data());
        bytes.used(tail);
        ok = writeAll(files.output.file(), bytes.data(), tail);
    }
    return ok && !stopped && files.output.commit();
}

} // namespace qm
