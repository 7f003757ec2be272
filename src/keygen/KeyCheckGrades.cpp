// The thresholds of the key check. Each test's chance to call fresh system random data suspect
// is at most 1e-4 (the FIPS rate test about as much), so that a good key is graded good in far
// more than 999 of 1000 cases; "bad" needs odds of 1e-9 or a fault that random data cannot show.

#include "keygen/KeyCheck.h"
#include "keygen/KeyCheckThresholds.h"
#include "keygen/Probability.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

Grade byProbability(double p)
{
    if (p < kBadProbability)
        return Grade::Bad;
    return p < kSuspectProbability ? Grade::Suspect : Grade::Good;
}

// Two-sided, both tails sharing the probability.
Grade byTwoTails(double lower, double upper)
{
    return byProbability(2.0 * std::min(lower, upper));
}

Grade entropyGrade(const EntFigures& f)
{
    if (f.bytes < kMinBytesForCounts)
        return Grade::TooShort;
    // The G-test: 2 n ln 2 (8 - entropy) follows the chi-square distribution with 255 degrees of
    // freedom on random data, so the entropy deficit is judged by how likely it is at this length.
    const double g = 2.0 * static_cast<double>(f.bytes) * std::numbers::ln2 * (8.0 - f.entropy);
    return byProbability(ChiSquareUpperTail(std::max(g, 0.0), 255));
}

Grade chiSquareGrade(const EntFigures& f)
{
    if (f.bytes < kMinBytesForCounts)
        return Grade::TooShort;
    return byTwoTails(ChiSquareLowerTail(f.chiSquare, 255), ChiSquareUpperTail(f.chiSquare, 255));
}

Grade meanGrade(const EntFigures& f)
{
    if (f.bytes < kMinBytesForMoments)
        return Grade::TooShort;
    // A uniformly distributed byte has mean 127.5 and variance (256^2 - 1) / 12.
    const double z = (f.mean - 127.5) * std::sqrt(static_cast<double>(f.bytes) / 5461.25);
    return byProbability(NormalTwoSided(z));
}

Grade piGrade(const EntFigures& f)
{
    if (f.piPoints < kMinPiPoints)
        return Grade::TooShort;
    const double p = std::numbers::pi / 4.0;
    const double m = static_cast<double>(f.piPoints);
    const double z = (static_cast<double>(f.piInside) - m * p) / std::sqrt(m * p * (1.0 - p));
    return byProbability(NormalTwoSided(z));
}

Grade serialCorrelationGrade(const EntFigures& f)
{
    if (f.bytes < kMinBytesForMoments)
        return Grade::TooShort;
    if (!f.serialCorrelation)
        return Grade::Bad; // every byte equal
    // On random data the (circular) coefficient is about normal, mean -1/(n-1), variance 1/n.
    const double n = static_cast<double>(f.bytes);
    const double z = (*f.serialCorrelation + 1.0 / (n - 1.0)) * std::sqrt(n);
    return byProbability(NormalTwoSided(z));
}

Grade fipsGrade(const FipsCounts& c)
{
    if (c.blocks < 1)
        return Grade::TooShort;
    return byProbability(PoissonUpperTail(c.failed, static_cast<double>(c.blocks) * kFipsBlockFailureRate));
}

} // namespace

void GradeKeyCheck(KeyCheckResult& r)
{
    auto set = [&r](CheckTest test, Grade grade) { r.grades[static_cast<std::size_t>(test)] = grade; };
    set(CheckTest::Entropy, entropyGrade(r.ent));
    set(CheckTest::ChiSquare, chiSquareGrade(r.ent));
    set(CheckTest::Mean, meanGrade(r.ent));
    set(CheckTest::MonteCarloPi, piGrade(r.ent));
    set(CheckTest::SerialCorrelation, serialCorrelationGrade(r.ent));
    set(CheckTest::Fips140, fipsGrade(r.fips));
    set(CheckTest::RepeatedBlocks, r.bytes < kMinBytesForRepeats ? Grade::TooShort
                                   : r.repeats.repeats > 0       ? Grade::Bad
                                                                 : Grade::Good);
    set(CheckTest::OwnGenerator, r.generator.samples == 0      ? Grade::TooShort
                                 : r.generator.predictable > 0 ? Grade::Bad
                                                               : Grade::Good);
    set(CheckTest::FfRuns, r.bytes < kSpentRunBytes               ? Grade::TooShort
                           : r.longestFfRun >= kSpentRunBytes     ? Grade::Bad
                           : r.longestFfRun >= kSuspectFfRunBytes ? Grade::Suspect
                                                                  : Grade::Good);
    r.overall = Grade::TooShort;
    for (const Grade g : r.grades) {
        if (g == Grade::TooShort)
            continue;
        if (r.overall == Grade::TooShort || static_cast<int>(g) > static_cast<int>(r.overall))
            r.overall = g;
    }
}

} // namespace qm
