#pragma once
// Statistics over a key file: the bytes as points (x = position, y = value) and the histogram of
// the 256 byte values as a series of counts.

#include <cstdint>
#include <string>

namespace qm {

struct KeyStatistics {
    std::int64_t N = 0;
    double XMin = 0;
    double XMax = 0;
    double XSum = 0;
    double XXSum = 0;
    double YMin = 0;
    double YMax = 0;
    double YSum = 0;
    double YYSum = 0;
    double XYSum = 0;
    // Derived by FinishStatistics.
    double XM = 0;
    double YM = 0;
    double StdX = 0;
    double StdY = 0;
    double VarX = 0; // sample variance (divided by N - 1)
    double VarY = 0;
    double Kov = 0;  // covariance (divided by N - 1)
    double Korr = 0; // correlation coefficient
    double M = 0;    // regression line y = M * x + T
    double T = 0;
};

// Extends sums and extremes by n >= 1 values; ys may be null (x only). Returns n.
std::int64_t AccumulateStatistics(std::int64_t n, const double* xs, const double* ys, KeyStatistics& record);

// Derives means, deviations, variances, covariance, correlation and regression. Returns N.
std::int64_t FinishStatistics(KeyStatistics& record);

// Reads the key file once. histogram may be null. False when the file cannot be opened; a read
// error ends the reading early and the statistics cover the bytes read until then.
bool CollectKeyStatistics(const std::string& keyPath, KeyStatistics& data, KeyStatistics* histogram);

} // namespace qm
