// Tests of DspPowf.
#include "driver/dsp/DspSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DspPowfTest, TableCases)
{
    struct Case
    {
        float base, exponent;
        double expect;
        double relative;  // tolerance
    };
    const Case cases[] = {
        {10, -0.25f, std::pow(10.0, -0.25), 1e-7},  // k = 150, divided by 10 once
        {10, 1.999f, 100.0, 0},                     // k rounds to 200: 10.0, times 10 once
        {10, 0.0f, 1.0, 0},
        {10, 2.0f, 100.0, 0},
        {10, -0.3f, std::pow(10.0, -0.3), 1e-7},    // -6 dB / 20
        {10, 0.0012f, std::pow(10.0, 0.0), 0},      // below half a step: k = 0
        {10, 0.004f, std::pow(10.0, 0.005), 1e-7},  // above half a step: k = 1
        {10, -1638.4f, 0.0, 0},                     // minus infinity in 1/65536 dB, over 20
        {3, 2.0f, 0.0, 0},
        {2, 3.0f, 8.0, 0},
        {2, 2.5f, 8.0, 0},  // half away from zero
        {2, 15.0f, 32768.0, 0},
        {2, 16.0f, 0.0, 0},  // outside 0 .. 15
        {2, -1.0f, 0.0, 0},
        {2, 1e30f, 0.0, 0},
        {10, std::nanf(""), 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DspPowf(" << c.base << ", " << c.exponent << ")");
        const float got = DspPowf(c.base, c.exponent);
        if (c.relative == 0) {
            EXPECT_EQ(got, (float)c.expect);
        } else {
            EXPECT_NEAR(got, c.expect, c.expect * c.relative);
        }
    }
}

}  // namespace
