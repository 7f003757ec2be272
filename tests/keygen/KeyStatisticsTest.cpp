/*
 * Checks CollectKeyStatistics, which reads a key file into a data record and an optional
 * histogram. The data record regresses byte value Y on position X. The histogram has N = 256 and
 * holds the count of each byte value. Each collect also compares both formatted texts with the
 * classic printf formats in the "C" locale. Statistics gathered from a file read in pieces must
 * match, bit for bit, one series built with AccumulateStatistics and FinishStatistics. Further
 * tests cover empty and tiny files, equal bytes, a foreign locale, finishing an empty record and a
 * missing key.
 */
#include "keygen/KeyStatistics.h"
#include "keygen/StatisticsText.h"

#include "KeygenTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

using qmtest::writeFile;
using Bytes = std::vector<std::uint8_t>;

// The message texts as the classic printf formats give them in the "C" locale.
std::string printfData(const qm::KeyStatistics& r)
{
    char text[2048];
    std::snprintf(
        text, sizeof text,
        "N \t= %d \nXMin \t= %0.1f \nXMax \t= %0.1f \nXSum \t= %0.1f \nXXSum \t= %0.1f\nYMin \t= %0.1f\nYMax "
        "\t= %0.1f\nYSum \t= %0.1f\nYYSum \t= %0.1f\nXYSum \t= %0.1f\nXM \t= %0.1f\nYM \t= %0.1f\nStdX \t= "
        "%0.1f\nStdY \t= %0.1f\nVarX \t= %0.1f\nVarY \t= %0.1f\nKov \t= %0.1f\nKorr \t= %0.5f\nM \t= %0.5f\nT "
        "\t= %0.1f\n\n",
        static_cast<int>(r.N), r.XMin, r.XMax, r.XSum, r.XXSum, r.YMin, r.YMax, r.YSum, r.YYSum, r.XYSum, r.XM, r.YM,
        r.StdX, r.StdY, r.VarX, r.VarY, r.Kov, r.Korr, r.M, r.T);
    return text;
}

std::string printfHistogram(const qm::KeyStatistics& r)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "N \t= %d \nMin \t= %0.1f \nMax \t= %0.1f \nSum \t= %0.1f \nSum^2 \t= %0.1f\nMean \t= %0.1f\nStd \t= "
                  "%0.1f\nVar \t= %0.1f\n\n",
                  static_cast<int>(r.N), r.XMin, r.XMax, r.XSum, r.XXSum, r.XM, r.StdX, r.VarX);
    return text;
}

struct KeyStatisticsTest : ::testing::Test {
    qmtest::TempDir dir;
    std::string key = dir.file("key.pad");
    qm::KeyStatistics data;
    qm::KeyStatistics histogram;

    // Writes the bytes, collects both records and checks both texts against printf, so every test
    // that calls collect also checks the formatting.
    void collect(const Bytes& bytes)
    {
        writeFile(key, bytes);
        // An ASSERT here returns from collect only, and the calling test continues.
        ASSERT_TRUE(qm::CollectKeyStatistics(key, data, &histogram));
        EXPECT_EQ(qm::FormatDataStatistics(data), printfData(data));
        EXPECT_EQ(qm::FormatHistogramStatistics(histogram), printfHistogram(histogram));
    }
};

TEST_F(KeyStatisticsTest, EmptyFile)
{
    collect({});
    // For an empty file the data record's text equals that of a default record.
    EXPECT_EQ(qm::FormatDataStatistics(data), printfData(qm::KeyStatistics{}));
    // Even an empty file gives N = 256, one entry per byte value, each count zero.
    EXPECT_EQ(qm::FormatHistogramStatistics(histogram),
              "N \t= 256 \nMin \t= 0.0 \nMax \t= 0.0 \nSum \t= 0.0 \nSum^2 \t= "
              "0.0\nMean \t= 0.0\nStd \t= 0.0\nVar \t= 0.0\n\n");
}

TEST_F(KeyStatisticsTest, OneByte)
{
    collect({200});
    EXPECT_EQ(data.N, 1);
    EXPECT_EQ(data.YMin, 200);
    EXPECT_EQ(data.YMax, 200);
    EXPECT_EQ(data.YSum, 200);
    EXPECT_EQ(data.YYSum, 40000);
    EXPECT_EQ(data.YM, 200);
    // With one byte everything derived is zero; no variance is computed from a single value.
    for (double derived : {data.XMin, data.XMax, data.XM, data.StdX, data.StdY, data.VarX, data.VarY, data.Kov,
                           data.Korr, data.M, data.T})
        EXPECT_EQ(derived, 0);
}

TEST_F(KeyStatisticsTest, FourRisingBytes)
{
    collect({0, 1, 2, 3});
    // Korr and the slope M are 1 and the intercept T is 0, since Y equals X. StdX is 1.3, √(5/3)
    // rounded.
    EXPECT_EQ(qm::FormatDataStatistics(data),
              "N \t= 4 \nXMin \t= 0.0 \nXMax \t= 3.0 \nXSum \t= 6.0 \nXXSum \t= 14.0\nYMin \t= 0.0\nYMax \t= 3.0\nYSum "
              "\t= 6.0\nYYSum \t= 14.0\nXYSum \t= 14.0\nXM \t= 1.5\nYM \t= 1.5\nStdX \t= 1.3\nStdY \t= 1.3\nVarX \t= "
              "1.7\nVarY \t= 1.7\nKov \t= 1.7\nKorr \t= 1.00000\nM \t= 1.00000\nT \t= 0.0\n\n");
    // Σ(x − 1.5)² = 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by n − 1 = 3.
    EXPECT_DOUBLE_EQ(data.VarX, 5.0 / 3.0);
}

TEST_F(KeyStatisticsTest, EqualBytes)
{
    collect(Bytes(10, 42));
    // With VarY zero, Korr and the slope are 0, and the intercept equals the mean, 42.
    EXPECT_EQ(data.VarY, 0);
    EXPECT_EQ(data.StdY, 0);
    EXPECT_EQ(data.Korr, 0);
    EXPECT_EQ(data.M, 0);
    EXPECT_EQ(data.T, data.YM);
    EXPECT_EQ(data.YM, 42);
}

TEST_F(KeyStatisticsTest, EveryValueTwice)
{
    Bytes bytes;
    for (int round = 0; round < 2; ++round)
        for (int v = 0; v < 256; ++v)
            bytes.push_back(static_cast<std::uint8_t>(v));
    collect(bytes);
    // Every value counted twice gives Min = Max = Mean = 2 and Sum = 512.
    EXPECT_EQ(qm::FormatHistogramStatistics(histogram),
              "N \t= 256 \nMin \t= 2.0 \nMax \t= 2.0 \nSum \t= 512.0 \nSum^2 "
              "\t= 1024.0\nMean \t= 2.0\nStd \t= 0.0\nVar \t= 0.0\n\n");
}

// Larger than one read, and large enough that the sums of x * x round: reading in pieces must add
// every term in file order, as one series does.
TEST_F(KeyStatisticsTest, BlocksGiveTheSameSumsAsOneSeries)
{
    // 1 MiB + 3 · 8192 + 77 bytes, with positions stored as doubles, build the reference series in
    // memory.
    const Bytes bytes = qmtest::randomRun(12, (1 << 20) + 3 * 8192 + 77);
    collect(bytes);
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        xs.push_back(static_cast<double>(i));
        ys.push_back(bytes[i]);
    }
    qm::KeyStatistics series;
    qm::AccumulateStatistics(static_cast<std::int64_t>(xs.size()), xs.data(), ys.data(), series);
    qm::FinishStatistics(series);
    EXPECT_EQ(qm::FormatDataStatistics(data), qm::FormatDataStatistics(series));
    const std::pair<double, double> same[] = {
        {data.XMin, series.XMin},   {data.XMax, series.XMax}, {data.XSum, series.XSum}, {data.XXSum, series.XXSum},
        {data.YMin, series.YMin},   {data.YMax, series.YMax}, {data.YSum, series.YSum}, {data.YYSum, series.YYSum},
        {data.XYSum, series.XYSum}, {data.Kov, series.Kov}};
    for (std::size_t i = 0; i < std::size(same); ++i)
        EXPECT_EQ(same[i].first, same[i].second) << i; // to the last bit
    EXPECT_EQ(data.N, series.N);
    // The histogram's counts add up to the file size.
    EXPECT_EQ(histogram.XSum, static_cast<double>(bytes.size()));
}

TEST(KeyStatisticsText, IgnoresTheProcessLocale)
{
    // Without a German locale the test is skipped.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    qm::KeyStatistics r;
    r.XM = 1.5;
    const std::string text = qm::FormatHistogramStatistics(r);
    // The "C" locale is restored before the check, so later tests run in "C" whether or not it
    // passes.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(text.find("Mean \t= 1.5\n"), std::string::npos) << text;
}

TEST(KeyStatistics, FinishingNothingChangesNothing)
{
    qm::KeyStatistics r;
    EXPECT_EQ(qm::FinishStatistics(r), 0);
    // The finished empty record formats like a default one.
    EXPECT_EQ(qm::FormatDataStatistics(r), printfData(qm::KeyStatistics{}));
}

TEST(KeyStatistics, AMissingKeyFails)
{
    qm::KeyStatistics data;
    // nullptr for the histogram is accepted; the missing file alone makes it fail.
    EXPECT_FALSE(qm::CollectKeyStatistics("/no/such/key.pad", data, nullptr));
}

} // namespace
