/*
 * Checks the entropy, chi-square, mean, Monte Carlo point counts and serial correlation that
 * EntAccumulator produces. The first test compares them with hand-computed values for tiny inputs.
 * The second compares the report FormatEntReport writes with the output of the installed ent
 * program for several generated files. figuresOf feeds the bytes in pieces of a chosen size and
 * then calls finish, so every check also shows that splitting the input leaves the figures
 * unchanged. The ent comparison is skipped when /usr/bin/ent is not executable.
 */
#include "keygen/EntFigures.h"

#include "KeygenTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds consecutive pieces of at most `piece` bytes, with the remainder last: 12 bytes with piece
// 5 go in as 5, 5 and 2. An empty vector adds nothing before finish is called.
qm::EntFigures figuresOf(const Bytes& bytes, std::size_t piece = 1000)
{
    qm::EntAccumulator ent;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        ent.add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return ent.finish();
}

TEST(EntFiguresTest, HandComputedSmallFiles)
{
    // 0 1 2 3: two bits of entropy; chi-square 4 * (63/64)^2 * 64 + 252 / 64 = 252; the ring of
    // neighbours 0*1 + 1*2 + 2*3 + 3*0 = 8 gives (4*8 - 6^2) / (4*14 - 6^2) = -0.2.
    const struct {
        Bytes bytes;
        double entropy, mean;
        // In these cases six bytes make one Monte Carlo point: four bytes give none and twelve
        // give two.
        std::int64_t points, inside;
        // Empty where all bytes are equal, since the correlation's denominator n·Σx² − (Σx)² is
        // then zero: for six zeros it is 6·0 − 0.
        std::optional<double> correlation;
    } cases[] = {
        {{0, 1, 2, 3}, 2.0, 1.5, 0, 0, -0.2},
        {Bytes(6, 0), 0.0, 0.0, 1, 1, std::nullopt},     // (0, 0) lies inside the circle
        {Bytes(6, 255), 0.0, 255.0, 1, 0, std::nullopt}, // (2^24 - 1, 2^24 - 1) lies outside
        {{0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}, 1.0, 127.5, 2, 2, 2.0 / 3.0}, // (0, R) and (R, 0) on the
                                                                                         // circle
    };
    for (const auto& c : cases) {
        const qm::EntFigures f = figuresOf(c.bytes, 5); // pieces that split the Monte Carlo points
        EXPECT_DOUBLE_EQ(f.entropy, c.entropy);
        EXPECT_DOUBLE_EQ(f.mean, c.mean);
        EXPECT_EQ(f.piPoints, c.points);
        EXPECT_EQ(f.piInside, c.inside);
        // Presence is compared first, and the value only when both sides have one, so a missing
        // correlation fails once instead of being dereferenced.
        EXPECT_EQ(f.serialCorrelation.has_value(), c.correlation.has_value());
        if (c.correlation && f.serialCorrelation) {
            EXPECT_NEAR(*f.serialCorrelation, *c.correlation, 1e-12);
        }
    }
    // Chi-square is checked with the default piece size, apart from the table.
    EXPECT_DOUBLE_EQ(figuresOf({0, 1, 2, 3}).chiSquare, 252.0);
    // n equal bytes: (n - n/256)^2 / (n/256) + 255 * n/256 = 255 n.
    EXPECT_DOUBLE_EQ(figuresOf(Bytes(6, 0)).chiSquare, 255.0 * 6);
    // 512 equal bytes give n/256 = 2 expected per value, and the same formula gives 255 · 512 =
    // 130560.
    EXPECT_DOUBLE_EQ(figuresOf(Bytes(512, 7)).chiSquare, 255.0 * 512);
}

// ent's report without its compression lines and blank lines.
std::string runEnt(const std::string& path)
{
    std::string output;
    // Runs ent through the shell with the path in single quotes and reads its standard output line
    // by line.
    FILE* pipe = ::popen(("ent '" + path + "'").c_str(), "r");
    // Without a pipe the result is empty, and the comparison then fails for that file.
    if (!pipe)
        return output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        // Blank lines and lines starting with either prefix are dropped, so only the lines
        // FormatEntReport is expected to write remain.
        if (text == "\n" || text.starts_with("Optimum compression") || text.starts_with("of this "))
            continue;
        output += text;
    }
    ::pclose(pipe);
    return output;
}

TEST(EntFiguresTest, AgreesWithTheEntProgramToItsPrintedPrecision)
{
    if (::access("/usr/bin/ent", X_OK) != 0)
        GTEST_SKIP() << "the program ent (Debian package ent, installed by scripts/setup) is missing";
    qmtest::TempDir dir;
    Bytes text;
    // The line is 53 bytes including CR LF, so 200 copies make 10600 bytes of text.
    for (const char* p = "Meet at noon by the old mill; bring the second key.\r\n"; *p; ++p)
        text.push_back(static_cast<std::uint8_t>(*p));
    Bytes prose;
    for (int i = 0; i < 200; ++i)
        prose.insert(prose.end(), text.begin(), text.end());
    // 4096 bytes are 16 full cycles of 0 to 255, so every value occurs equally often and only the
    // order is far from random.
    Bytes ramp(4096);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::uint8_t>(i);
    Bytes skewed = qmtest::randomRun(4711, 300001);
    // Clearing bit 0x08 in every third byte (100001 of 300001) skews the value distribution
    // slightly.
    for (std::size_t i = 0; i < skewed.size(); i += 3)
        skewed[i] &= 0xF7;
    const std::pair<const char*, Bytes> files[] = {
        {"generator.bin", qmtest::randomRun(19660809, 1 << 20)},
        {"generator-odd.bin", qmtest::randomRun(1, 100003)},
        {"skewed.bin", skewed},
        {"prose.txt", prose},
        {"ramp.bin", ramp},
        {"constant.bin", Bytes(1000, 0x41)},
    };
    for (const auto& [name, bytes] : files) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The file name is streamed with the result so a mismatch names the file; the bytes go in
        // as pieces of 8192.
        EXPECT_EQ(qm::FormatEntReport(figuresOf(bytes, 8192)), runEnt(path)) << name;
    }
}

} // namespace
