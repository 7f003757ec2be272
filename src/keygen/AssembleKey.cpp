/*
 * Builds a key file from entries in the order given, each parsed into a run of generator bytes,
 * system random bytes or a copy of a regular file. AssembleKey opens the key once and hands each
 * entry to appendSource, which dispatches by kind; every appender writes through one shared block
 * buffer and reports progress before each block. Each step returns a Result of Done, Stopped or
 * Failed with a cause, and the first result other than Done ends the loop. After a successful open
 * the key is closed, and the buffer is zeroed on every path past the self-reference check.
 */
#include "keygen/AssembleKey.h"

#include "engine/Random.h"
#include "keygen/KeySource.h"
#include "keygen/NumberText.h"
#include "platform/BinaryFile.h"
#include "platform/SystemRandom.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;
using Block = std::array<std::uint8_t, kBlockSize>;

// Stopped ends the loop just as Failed does, yet AssembleKey still returns true for it.
enum class Outcome { Done, Stopped, Failed };

struct Result {
    Outcome outcome = Outcome::Done;
    AssemblyFailure failure = AssemblyFailure::None;
};

Result failed(AssemblyFailure failure)
{
    return {Outcome::Failed, failure};
}

// Fills in done and total and asks the sink; true means stop. Without a sink nothing is reported
// and nothing ever stops.
bool report(const ProgressSink<AssemblyProgress>& sink, AssemblyProgress& progress, std::int64_t done,
            std::int64_t total)
{
    if (!sink)
        return false;
    progress.done = done;
    progress.total = total;
    return sink(progress);
}

// A run of count bytes, made block by block by fill (false when it cannot make them).
template <class Fill>
Result appendGenerated(BinaryFile& key, std::int64_t count, AssemblyFailure fillFailure, AssemblyProgress& progress,
                       const ProgressSink<AssemblyProgress>& sink, Block& block, Fill fill)
{
    // A count of 20000 reports 0, 8192 and 16384 of 20000 and writes 8192, 8192 and 3616 bytes; a
    // count of 0 writes and reports nothing.
    for (std::int64_t done = 0; done < count;) {
        if (report(sink, progress, done, count))
            return {Outcome::Stopped};
        const auto k = static_cast<std::size_t>(std::min<std::int64_t>(count - done, kBlockSize));
        if (!fill(block.data(), k))
            return failed(fillFailure);
        if (key.write(block.data(), k) != k)
            return failed(AssemblyFailure::KeyFile);
        done += static_cast<std::int64_t>(k);
    }
    return {};
}

Result appendRandomRun(BinaryFile& key, const KeySource& run, RandomParameters generator, AssemblyProgress& progress,
                       const ProgressSink<AssemblyProgress>& sink, Block& block)
{
    // A copy, so the run starts from the entry's own seed whatever earlier entries drew.
    RandomState state = run.seed;
    // This fill never returns false, so the None passed as its failure is never reported.
    return appendGenerated(key, run.count, AssemblyFailure::None, progress, sink, block,
                           [&state, generator](std::uint8_t* data, std::size_t k) {
                               for (std::size_t i = 0; i < k; ++i)
                                   data[i] = static_cast<std::uint8_t>(RandomBelow(state, 256, generator));
                               return true;
                           });
}

Result appendSystemRandom(BinaryFile& key, const KeySource& source, AssemblyProgress& progress,
                          const ProgressSink<AssemblyProgress>& sink, Block& block)
{
    return appendGenerated(key, source.count, AssemblyFailure::SystemRandom, progress, sink, block, FillSystemRandom);
}

Result appendFile(BinaryFile& key, const KeySource& source, AssemblyProgress& progress,
                  const ProgressSink<AssemblyProgress>& sink, Block& block)
{
    // Checked before opening: opening a FIFO for reading would wait for a writer.
    struct stat info {};
    // When stat itself fails, the open below decides and reports Source.
    if (::stat(source.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return failed(AssemblyFailure::NotRegularFile);
    BinaryFile in(source.path, BinaryFile::Mode::Read);
    if (!in.isOpen())
        return failed(AssemblyFailure::Source);
    // The size is measured once: bytes added to the source afterwards are not copied, and a source
    // that shrinks ends early.
    const std::int64_t size = in.size();
    if (size < 0)
        return failed(AssemblyFailure::Source);
    for (std::int64_t done = 0;;) {
        if (report(sink, progress, done, size))
            return {Outcome::Stopped};
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(size - done, 0, kBlockSize));
        const std::size_t got = in.read(block.data(), wanted);
        // A read error must not pass for the end of the source: the key would silently lack bytes.
        if (got < wanted && in.hasError())
            return failed(AssemblyFailure::Source);
        // An empty source, with wanted 0, ends here after one report of 0 of 0 and adds nothing.
        if (got == 0)
            return {};
        if (key.write(block.data(), got) != got)
            return failed(AssemblyFailure::KeyFile);
        done += static_cast<std::int64_t>(got);
        if (done >= size || got < wanted) // reached the end measured at the start, or the file shrank
            return {};
    }
}

Result appendSource(BinaryFile& key, const std::string& entry, RandomParameters generator, AssemblyProgress& progress,
                    const ProgressSink<AssemblyProgress>& sink, Block& block)
{
    const auto source = ParseKeySource(entry);
    if (!source)
        return failed(AssemblyFailure::Source);
    switch (source->kind) {
    case KeySource::Kind::Random:
        return appendRandomRun(key, *source, generator, progress, sink, block);
    case KeySource::Kind::System:
        return appendSystemRandom(key, *source, progress, sink, block);
    case KeySource::Kind::File:
        // File leaves the switch, so the append after it also takes any other kind value.
        break;
    }
    return appendFile(key, *source, progress, sink, block);
}

} // namespace

bool IsRegularFileSource(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool AssembleKey(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                 RandomParameters generator, const ProgressSink<AssemblyProgress>& sink, AssemblyFailure* failure)
{
    // Checked before the key is opened: creating it would empty the very source it reads.
    if (SourceThatIsTheKey(entries, keyPath)) {
        if (failure)
            *failure = AssemblyFailure::SourceIsTheKey;
        return false;
    }
    Block block;
    BinaryFile key;
    // Extend opens for update and seeks to the end so every write appends; a missing key fails to
    // open and nothing is created.
    const bool opened = extend ? key.open(keyPath, BinaryFile::Mode::Update) && key.seekToEnd()
                               : key.open(keyPath, BinaryFile::Mode::CreatePrivate);
    // A failed open skips the loop and the close, and returns false with KeyFile.
    Result result = opened ? Result{} : failed(AssemblyFailure::KeyFile);

    AssemblyProgress progress;
    progress.sourceCount = static_cast<std::int32_t>(entries.size());
    for (std::size_t i = 0; opened && i < entries.size() && result.outcome == Outcome::Done; ++i) {
        progress.sourceNumber = static_cast<std::int32_t>(i + 1);
        progress.entry = entries[i];
        result = appendSource(key, entries[i], generator, progress, sink, block);
    }
    // Data that cannot be flushed is lost: report it instead of claiming success.
    if (opened && !key.close() && result.outcome != Outcome::Failed)
        result = failed(AssemblyFailure::KeyFile);
    // System random bytes in a block buffer are key material.
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    // A close error keeps an earlier failure's cause and otherwise turns Done or Stopped into
    // KeyFile; a plain stop leaves the cause None.
    if (failure)
        *failure = result.failure;
    return result.outcome != Outcome::Failed;
}

std::string FormatAssemblyProgress(const AssemblyProgress& progress)
{
    // The entry view is copied into the text here, so it only has to stay valid during this call.
    return "\nParameter: " + std::to_string(progress.sourceNumber) + " von " + std::to_string(progress.sourceCount) +
           "\n\nOperation: \n" + std::string(progress.entry) + "\nBlock: " + std::to_string(progress.done) + " von " +
           std::to_string(progress.total) + " (" +
           FormatFixed(ProgressPercent(static_cast<double>(progress.done), static_cast<double>(progress.total)), 0, 2) +
           " %)";
}

} // namespace qm
