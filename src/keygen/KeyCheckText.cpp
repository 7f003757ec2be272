/*
 * Turns a KeyCheckResult into text, with one line per test from KeyCheckFigure, then the overall
 * grade and the disclaimer. All wording comes from a KeyCheckWords, and the figures are numbers
 * only. Grades and test names are looked up by the enum's value, so the word arrays must follow
 * the order of Grade and CheckTest.
 */
#include "keygen/KeyCheckText.h"

#include "keygen/KeyCheckThresholds.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace qm {

namespace {

// Formats a single double into 64 characters at most; snprintf truncates anything longer.
std::string printf1(const char* format, double a)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// Replaces only the first match, so repeated calls fill identical placeholders in turn. Text
// without the placeholder comes back unchanged.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

const KeyCheckWords& EnglishKeyCheckWords()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const KeyCheckWords words{
        "Key check of %lld bytes from offset %lld:",
        {"Entropy (bits per byte)", "Chi-square (p)", "Arithmetic mean", "Monte Carlo pi (error)", "Serial correlation",
         "FIPS 140-2 (failed blocks)", "Repeated 32-byte blocks", "Own generator rnd: (samples)",
         "Longest run of 0xFF bytes"},
        {"good", "suspect", "bad", "too short"},
        "Verdict: ",
        "Statistics can show that a key is bad, but never prove that it is secret.",
    };
    return words;
}

std::string KeyCheckFigure(const KeyCheckResult& r, CheckTest test)
{
    const EntFigures& f = r.ent;
    switch (test) {
    case CheckTest::Entropy:
        return printf1("%f", f.entropy);
    case CheckTest::ChiSquare:
        // The upper-tail value is scaled to a percentage; "%%" prints a literal percent sign.
        return printf1("%1.2f", f.chiSquare) + printf1(" (%1.2f %%)", f.chiSquareUpper * 100.0);
    case CheckTest::Mean:
        return printf1("%1.4f", f.mean);
    case CheckTest::MonteCarloPi:
        return printf1("%1.9f", f.pi) +
               printf1(" (%1.2f %%)", 100.0 * std::fabs(std::numbers::pi - f.pi) / std::numbers::pi);
    case CheckTest::SerialCorrelation:
        return f.serialCorrelation ? printf1("%1.6f", *f.serialCorrelation) : std::string("-");
    case CheckTest::Fips140:
        // The expected number of failures, for example 1000 blocks × 0.0008 shown as "(0.8)".
        return std::to_string(r.fips.failed) + " / " + std::to_string(r.fips.blocks) +
               printf1(" (%.1f)", static_cast<double>(r.fips.blocks) * kFipsBlockFailureRate);
    case CheckTest::RepeatedBlocks:
        if (r.repeats.repeats == 0)
            return "0";
        // Offsets are shifted by r.from so that they count from the start of the file.
        return std::to_string(r.repeats.repeats) + " (" + std::to_string(r.from + r.repeats.first) + ", " +
               std::to_string(r.from + r.repeats.second) + ")";
    case CheckTest::OwnGenerator:
        if (r.generator.predictable == 0)
            return "0 / " + std::to_string(r.generator.samples);
        return std::to_string(r.generator.predictable) + " / " + std::to_string(r.generator.samples) + " (" +
               std::to_string(r.from + r.generator.firstOffset) + ")";
    case CheckTest::FfRuns:
        if (r.longestFfRun == 0)
            return "0";
        return std::to_string(r.longestFfRun) + " (" + std::to_string(r.from + r.longestFfRunOffset) + ")";
    }
    // Reached only for a value outside the enum.
    return {};
}

std::string FormatKeyCheck(const KeyCheckResult& r, const KeyCheckWords& words)
{
    // Bytes go in first and the offset second, matching the heading's placeholder order.
    std::string text =
        replaceFirst(replaceFirst(words.heading, "%lld", std::to_string(r.bytes)), "%lld", std::to_string(r.from)) +
        "\n";
    std::size_t width = 0;
    for (const std::string& name : words.testNames)
        width = std::max(width, name.size());
    for (std::size_t i = 0; i < kCheckTestCount; ++i) {
        std::string figure = KeyCheckFigure(r, static_cast<CheckTest>(i));
        if (!words.columns) {
            text +=
                words.testNames[i] + ": " + figure + " - " + words.grades[static_cast<std::size_t>(r.grades[i])] + "\n";
            continue;
        }
        // Names are padded to width + 2, so every figure starts in the same column.
        std::string line = "  " + words.testNames[i] + std::string(width + 2 - words.testNames[i].size(), ' ') + figure;
        // The grade starts at column width + 40; a line already that long gets one space. With
        // width 20, a 30-character line gets 30 spaces.
        line += std::string(line.size() < width + 40 ? width + 40 - line.size() : 1, ' ');
        text += line + words.grades[static_cast<std::size_t>(r.grades[i])] + "\n";
    }
    text += words.verdict + words.grades[static_cast<std::size_t>(r.overall)] + "\n" + words.disclaimer + "\n";
    return text;
}

} // namespace qm
