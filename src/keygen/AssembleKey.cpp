#include "keygen/AssembleKey.h"

#include "engine/Random.h"
#include "keygen/KeySource.h"
#include "keygen/NumberText.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;
using Block = std::array<std::uint8_t, kBlockSize>;

enum class Outcome { Done, Stopped, Failed };

bool report(const ProgressSink<AssemblyProgress>& sink, AssemblyProgress& progress, std::int64_t done,
            std::int64_t total)
{
    if (!sink)
        return false;
    progress.done = done;
    progress.total = total;
    return sink(progress);
}

Outcome appendRandomRun(BinaryFile& key, const KeySource& run, AssemblyProgress& progress,
                        const ProgressSink<AssemblyProgress>& sink, Block& block)
{
    RandomState state = run.seed;
    const std::int64_t count = run.count;
    for (std::int64_t done = 0; done < count;) {
        if (report(sink, progress, done, count))
            return Outcome::Stopped;
        const auto k = static_cast<std::size_t>(std::min<std::int64_t>(count - done, kBlockSize));
        for (std::size_t i = 0; i < k; ++i)
            block[i] = static_cast<std::uint8_t>(RandomBelow(state, 256));
        if (key.write(block.data(), k) != k)
            return Outcome::Failed;
        done += static_cast<std::int64_t>(k);
    }
    return Outcome::Done;
}

Outcome appendFile(BinaryFile& key, const KeySource& source, AssemblyProgress& progress,
                   const ProgressSink<AssemblyProgress>& sink, Block& block)
{
    BinaryFile in(source.path, BinaryFile::Mode::Read);
    if (!in.isOpen())
        return Outcome::Failed;
    const std::int64_t size = in.size();
    if (size < 0)
        return Outcome::Failed;
    for (std::int64_t done = 0;;) {
        if (report(sink, progress, done, size))
            return Outcome::Stopped;
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(size - done, 0, kBlockSize));
        const std::size_t got = in.read(block.data(), wanted);
        // A read error must not pass for the end of the source: the key would silently lack bytes.
        if (got < wanted && in.hasError())
            return Outcome::Failed;
        if (got == 0)
            return Outcome::Done;
        if (key.write(block.data(), got) != got)
            return Outcome::Failed;
        done += static_cast<std::int64_t>(got);
        if (done >= size || got < wanted) // reached the end measured at the start, or the file shrank
            return Outcome::Done;
    }
}

} // namespace

bool AssembleKey(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                 const ProgressSink<AssemblyProgress>& sink)
{
    // Checked before the key is opened: creating it would empty the very source it reads.
    if (SourceThatIsTheKey(entries, keyPath))
        return false;
    Block block;
    BinaryFile key;
    if (extend) {
        if (!key.open(keyPath, BinaryFile::Mode::Update) || !key.seekToEnd())
            return false;
    } else if (!key.open(keyPath, BinaryFile::Mode::CreatePrivate)) {
        return false;
    }

    AssemblyProgress progress;
    progress.sourceCount = static_cast<std::int32_t>(entries.size());
    Outcome outcome = Outcome::Done;
    for (std::size_t i = 0; i < entries.size() && outcome == Outcome::Done; ++i) {
        progress.sourceNumber = static_cast<std::int32_t>(i + 1);
        progress.entry = entries[i];
        const auto source = ParseKeySource(entries[i]);
        if (!source)
            outcome = Outcome::Failed;
        else if (source->kind == KeySource::Kind::Random)
            outcome = appendRandomRun(key, *source, progress, sink, block);
        else
            outcome = appendFile(key, *source, progress, sink, block);
    }
    // Data that cannot be flushed is lost: report it instead of claiming success.
    const bool closed = key.close();
    return outcome != Outcome::Failed && closed;
}

std::string FormatAssemblyProgress(const AssemblyProgress& progress)
{
    return "\nParameter: " + std::to_string(progress.sourceNumber) + " von " + std::to_string(progress.sourceCount) +
           "\n\nOperation: \n" + std::string(progress.entry) + "\nBlock: " + std::to_string(progress.done) + " von " +
           std::to_string(progress.total) + " (" +
           FormatFixed(ProgressPercent(static_cast<double>(progress.done), static_cast<double>(progress.total)), 0, 2) +
           " %)";
}

} // namespace qm
