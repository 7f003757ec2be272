/*
 * Feeds key bytes, either from memory or read from a file in buffers of 262 500 bytes, through one
 * Checker that hands each chunk in order to five accumulators: ent figures, FIPS counts, repeated
 * blocks, generator samples and 0xFF runs. Chunks must arrive in data order, because the run
 * finder and the Checker keep running positions across calls. Once every byte is in, finish
 * collects each accumulator's result and grades them. Finishing needs a block reader so that the
 * repeated-block finder can fetch blocks again by offset.
 */
#include "keygen/KeyCheck.h"

#include "platform/BinaryFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qm {

namespace {

// A multiple of the FIPS block (2500 bytes) and of ent's Monte Carlo point (6 bytes), so whole
// blocks and points mostly lie within one buffer.
constexpr std::size_t kBufferBytes = 7500 * 35;

// The longest run of 0xFF bytes. Words of eight bytes without any 0xFF are passed over whole.
class FfRunFinder {
public:
    void add(const std::uint8_t* data, std::size_t size)
    {
        std::size_t i = 0;
        while (i < size) {
            // Skipping only while no run is open: skipWordsWithoutFf never resets m_run, so an
            // open run would survive bytes that end it.
            if (m_run == 0)
                i = skipWordsWithoutFf(data, size, i);
            // Reaching here, the word at i holds a 0xFF or fewer than eight bytes remain, so up to
            // eight bytes are checked one by one.
            for (const std::size_t stop = std::min(size, i + 8); i < stop; ++i) {
                if (data[i] != 0xFF) {
                    m_run = 0;
                    continue;
                }
                if (++m_run > m_longest) {
                    m_longest = m_run;
                    // The start of the run counted across calls; for example, with a chunk
                    // starting at position 100 and a run of 3 ending at i = 4, this gives 100 + 4
                    // + 1 - 3 = 102.
                    m_longestOffset = m_position + static_cast<std::int64_t>(i) + 1 - m_run;
                }
            }
        }
        m_position += static_cast<std::int64_t>(size);
    }

    std::int64_t longest() const { return m_longest; }
    std::int64_t longestOffset() const { return m_longestOffset; }

private:
    static std::size_t skipWordsWithoutFf(const std::uint8_t* data, std::size_t size, std::size_t i)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            const std::uint64_t inverted = ~word; // 0xFF bytes become zero bytes
            // The zero-byte test is nonzero exactly when some byte of inverted is zero, which
            // means some byte of word was 0xFF.
            if (((inverted - kOnes) & ~inverted & (kOnes << 7)) != 0)
                break;
        }
        return i;
    }

    std::int64_t m_position = 0;
    std::int64_t m_run = 0;
    std::int64_t m_longest = 0;
    // Stays -1 when no 0xFF byte was seen, with longest 0.
    std::int64_t m_longestOffset = -1;
};

class Checker {
public:
    Checker(std::int64_t total, RandomParameters generator) : m_repeats(total), m_samples(total), m_generator(generator)
    {
    }

    void add(const std::uint8_t* data, std::size_t size)
    {
        m_ent.add(data, size);
        m_fips.add(data, size);
        m_repeats.add(data, size);
        m_samples.add(data, size);
        m_ffRuns.add(data, size);
        m_position += static_cast<std::int64_t>(size);
    }

    // GradeKeyCheck runs last because it reads every figure filled in above.
    void finish(KeyCheckResult& result, const RepeatedBlockFinder::BlockReader& read)
    {
        result.bytes = m_position;
        result.ent = m_ent.finish();
        result.fips = m_fips.counts();
        result.repeats = m_repeats.finish(read);
        result.generator = m_samples.finish(m_generator);
        result.longestFfRun = m_ffRuns.longest();
        result.longestFfRunOffset = m_ffRuns.longestOffset();
        GradeKeyCheck(result);
    }

private:
    EntAccumulator m_ent;
    FipsAccumulator m_fips;
    RepeatedBlockFinder m_repeats;
    GeneratorSampler m_samples;
    RandomParameters m_generator;
    FfRunFinder m_ffRuns;
    std::int64_t m_position = 0;
};

} // namespace

void CheckKeyBytes(const std::uint8_t* data, std::size_t size, RandomParameters generator, KeyCheckResult& result)
{
    result = KeyCheckResult{};
    Checker checker(static_cast<std::int64_t>(size), generator);
    for (std::size_t at = 0; at < size; at += kBufferBytes)
        checker.add(data + at, std::min(kBufferBytes, size - at));
    // Repeated blocks are read straight from memory, so the reader always succeeds; result.from
    // stays 0.
    checker.finish(result, [&](std::int64_t offset, std::uint8_t* block) {
        std::memcpy(block, data + offset, kRepeatBlockBytes);
        return true;
    });
}

bool CheckKey(const std::string& keyPath, std::int64_t from, RandomParameters generator, KeyCheckResult& result,
              const ProgressSink<KeyCheckProgress>& sink)
{
    result = KeyCheckResult{};
    BinaryFile key(keyPath, BinaryFile::Mode::Read);
    if (!key.isOpen())
        return false;
    const std::int64_t size = key.size();
    if (size < 0)
        return false;
    // A negative from starts at 0. A from past the end leaves total at 0, so nothing is read and
    // every size-based grade is TooShort.
    from = std::clamp<std::int64_t>(from, 0, size);
    result.from = from;
    if (!key.seek(from))
        return false;
    const std::int64_t total = size - from;
    Checker checker(total, generator);
    std::vector<std::uint8_t> buffer(kBufferBytes);
    KeyCheckProgress progress{0, total};
    // The sink is asked before every buffer, including the first. A stop returns before finish, so
    // the grades keep their reset values.
    while (progress.done < total) {
        if (sink && sink(progress)) {
            result.stopped = true;
            return true;
        }
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(total - progress.done, kBufferBytes));
        const std::size_t got = key.read(buffer.data(), wanted);
        // A short read without an error is taken as the end of the data.
        if (got < wanted && key.hasError())
            return false;
        if (got == 0)
            break; // the file shrank meanwhile: judge what was there
        checker.add(buffer.data(), got);
        progress.done += static_cast<std::int64_t>(got);
    }
    bool readable = true;
    // The finder's offsets count from the first byte checked, hence from + offset. After one
    // failed seek or read, readable stays false, later reads are skipped, and CheckKey reports
    // failure even though result is filled.
    checker.finish(result, [&](std::int64_t offset, std::uint8_t* block) {
        readable = readable && key.seek(from + offset) && key.read(block, kRepeatBlockBytes) == kRepeatBlockBytes;
        return readable;
    });
    return readable;
}

} // namespace qm
