#pragma once
// Tail probabilities that the key check turns its statistics into.

#include <cstdint>

namespace qm {

// P(X >= x) for X chi-square distributed with df degrees of freedom.
double ChiSquareUpperTail(double x, double df);
// P(X <= x) for the same X; accurate where the upper tail is close to 1.
double ChiSquareLowerTail(double x, double df);

// P(|Z| >= |z|) for a standard normal Z.
double NormalTwoSided(double z);

// P(X >= k) for X Poisson distributed with mean lambda.
double PoissonUpperTail(std::int64_t k, double lambda);

} // namespace qm
