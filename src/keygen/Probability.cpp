#include "keygen/Probability.h"

#include <cmath>

namespace qm {

namespace {

// Regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x): the series where it
// converges fast (x < a + 1), the continued fraction (modified Lentz) elsewhere, so that the
// smaller of the two is always computed directly and keeps its precision.
double gammaSeriesP(double a, double x)
{
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 100000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-16)
            break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

double gammaFractionQ(double a, double x)
{
    constexpr double kTiny = 1e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 100000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-16)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

double gammaP(double a, double x)
{
    if (x <= 0.0)
        return 0.0;
    return x < a + 1.0 ? gammaSeriesP(a, x) : 1.0 - gammaFractionQ(a, x);
}

double gammaQ(double a, double x)
{
    if (x <= 0.0)
        return 1.0;
    return x < a + 1.0 ? 1.0 - gammaSeriesP(a, x) : gammaFractionQ(a, x);
}

} // namespace

double ChiSquareUpperTail(double x, double df)
{
    return gammaQ(df / 2.0, x / 2.0);
}

double ChiSquareLowerTail(double x, double df)
{
    return gammaP(df / 2.0, x / 2.0);
}

double NormalTwoSided(double z)
{
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

double PoissonUpperTail(std::int64_t k, double lambda)
{
    if (k <= 0)
        return 1.0;
    if (lambda <= 0.0)
        return 0.0;
    // P(X >= k) = P(k, lambda), the regularized lower incomplete gamma function.
    return gammaP(static_cast<double>(k), lambda);
}

} // namespace qm
