#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

// The inline exp, exp2, sin and tan replace the library calls in the per-sample paths; they
// must agree with the library to the last few double bits over the ranges those paths
// use, or the sound drifts from what it was.
TEST (FastMath, AgreesWithTheLibraryOverTheRangesInUse)
{
    constexpr double twoPi = 6.283185307179586;
    struct Case
    {
        const char* name;
        double from, to;
        double (*fast) (double);
        double (*exact) (double);
        bool relative;
        double tolerance;
    };
    const Case cases[] {
        { "exp", -40.0, 40.0, [] (double x) { return kv::fast::exp (x); }, [] (double x) { return std::exp (x); }, true, 4.0e-16 },
        { "exp wide", -700.0, 700.0, [] (double x) { return kv::fast::exp (x); }, [] (double x) { return std::exp (x); }, true, 4.0e-16 },
        { "exp2 in octaves", -20.0, 20.0, [] (double x) { return kv::fast::exp2 (x); }, [] (double x) { return std::pow (2.0, x); }, true,
          4.0e-16 },
        { "sin", -3.0, 3.0, [] (double t) { return kv::fast::sinTurns (t); }, [] (double t) { return std::sin (twoPi * t); }, false,
          3.0e-15 },
        { "tan", 0.0, 0.2, [] (double t) { return kv::fast::tanTurns (t); }, [] (double t) { return std::tan (twoPi * t); }, true,
          3.0e-15 },
    };
    for (const auto& c : cases)
    {
        double worst = 0.0;
        const int steps = 200003; // not a divisor of the period: lands on many phases
        for (int i = 0; i <= steps; ++i)
        {
            const double x = c.from + (c.to - c.from) * i / steps;
            const double exact = c.exact (x);
            const double error = std::abs (c.fast (x) - exact);
            worst = std::max (worst, c.relative ? error / std::abs (exact) : error);
        }
        EXPECT_LE (worst, c.tolerance) << c.name;
    }
}

TEST (FastMath, KeepsQuarterTurnsSignsAndNotANumber)
{
    EXPECT_EQ (kv::fast::sinTurns (0.0), 0.0);
    EXPECT_EQ (kv::fast::sinTurns (0.25), 1.0);
    EXPECT_EQ (kv::fast::sinTurns (-0.25), -1.0);
    EXPECT_EQ (kv::fast::sinTurns (0.75), -1.0);
    EXPECT_EQ (kv::fast::exp (0.0), 1.0);
    EXPECT_TRUE (std::isnan (kv::fast::exp (NAN)));
    EXPECT_EQ (kv::fast::exp2 (0.0), 1.0);
    EXPECT_EQ (kv::fast::exp2 (-3.0), 0.125); // whole octaves are exact
    EXPECT_EQ (kv::fast::exp2 (10.0), 1024.0);
    EXPECT_TRUE (std::isnan (kv::fast::exp2 (NAN)));
    EXPECT_TRUE (std::isnan (kv::fast::sinTurns (NAN)));
}
