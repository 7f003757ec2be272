#pragma once
// The key check: judges a key file's bytes by statistical tests and by the faults that key
// material made with this program can have, each graded good, suspect or bad. Statistics can
// show that a key is bad; they can never show that it is secret.

#include "keygen/EntFigures.h"
#include "keygen/Fips140.h"
#include "keygen/GeneratorRecognition.h"
#include "keygen/ProgressSink.h"
#include "keygen/RepeatedBlocks.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

enum class Grade { Good, Suspect, Bad, TooShort };

enum class CheckTest {
    Entropy,
    ChiSquare,
    Mean,
    MonteCarloPi,
    SerialCorrelation,
    Fips140,
    RepeatedBlocks,
    OwnGenerator,
    FfRuns,
};
inline constexpr std::size_t kCheckTestCount = 9;

struct KeyCheckResult {
    std::int64_t from = 0;  // first byte checked
    std::int64_t bytes = 0; // bytes checked
    bool stopped = false;   // stopped through the progress sink; nothing is graded
    EntFigures ent;
    FipsCounts fips;
    RepeatFinding repeats;
    GeneratorSampler::Result generator;
    std::int64_t longestFfRun = 0;
    std::int64_t longestFfRunOffset = -1;
    std::array<Grade, kCheckTestCount> grades{};
    Grade overall = Grade::TooShort; // the worst grade of the tests graded; TooShort when none was

    Grade grade(CheckTest test) const { return grades[static_cast<std::size_t>(test)]; }
};

struct KeyCheckProgress {
    std::int64_t done = 0;
    std::int64_t total = 0;
};

// Checks the key file's bytes from offset `from` to its end (a from beyond the end checks
// nothing). False when the file cannot be opened or read. A stop through the sink is no failure:
// result.stopped is then set and nothing is graded. generator: the parameters of the generator
// whose runs are looked for.
bool CheckKey(const std::string& keyPath, std::int64_t from, RandomParameters generator, KeyCheckResult& result,
              const ProgressSink<KeyCheckProgress>& sink);

// The same on bytes in memory (offsets count from their start).
void CheckKeyBytes(const std::uint8_t* data, std::size_t size, RandomParameters generator, KeyCheckResult& result);

// Fills the grades from the figures (CheckKey does this itself).
void GradeKeyCheck(KeyCheckResult& result);

} // namespace qm
