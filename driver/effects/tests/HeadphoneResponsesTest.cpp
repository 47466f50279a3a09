// Tests of the headphone response generator: deterministic, the tables in the driver are its output, and the
// responses behave like loudspeakers in a room.
#include "driver/effects/HeadphoneResponseGen.h"
#include "driver/effects/HeadphoneResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace headphone;

TEST(HeadphoneResponsesTest, GeneratorIsDeterministicAndBuiltIntoTheDriver)
{
    const HeadphoneResponseSet a = GenerateHeadphoneResponses(kSeed);
    const HeadphoneResponseSet b = GenerateHeadphoneResponses(kSeed);
    EXPECT_EQ(a.head, b.head);
    EXPECT_EQ(a.tails, b.tails);
    EXPECT_EQ(a.crosstalk, b.crosstalk);
    ASSERT_EQ(sizeof(g_headphoneHeadSets), a.head.size() * sizeof(float));
    ASSERT_EQ(sizeof(g_headphoneTails), a.tails.size() * sizeof(float));
    ASSERT_EQ(sizeof(g_headphoneCrosstalk), a.crosstalk.size() * sizeof(float));
    EXPECT_EQ(0, memcmp(g_headphoneHeadSets, a.head.data(), sizeof(g_headphoneHeadSets)));
    EXPECT_EQ(0, memcmp(g_headphoneTails, a.tails.data(), sizeof(g_headphoneTails)));
    EXPECT_EQ(0, memcmp(g_headphoneCrosstalk, a.crosstalk.data(), sizeof(g_headphoneCrosstalk)));
    // Another seed changes the noise of the tails only.
    const HeadphoneResponseSet c = GenerateHeadphoneResponses(kSeed + 1);
    EXPECT_EQ(a.head, c.head);
    EXPECT_NE(a.tails, c.tails);
}

double Energy(const float* v, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += (double)v[i] * v[i];
    return e;
}

int Onset(const float* v, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::fmax(peak, std::fabs(v[i]));
    for (int i = 0; i < n; ++i) {
        if (std::fabs(v[i]) > 0.3f * peak)
            return i;
    }
    return n;
}

TEST(HeadphoneResponsesTest, HeadShadowAndDecayingDecorrelatedTails)
{
    for (int set = 0; set < kHeadSets; ++set) {
        SCOPED_TRACE(set);
        const float* h = g_headphoneHeadSets[set];
        const float* leftSourceLeftEar = h + 0 * kHeadTaps;
        const float* leftSourceRightEar = h + 1 * kHeadTaps;
        const float* rightSourceRightEar = h + 3 * kHeadTaps;
        // The near ear hears the left loudspeaker earlier and louder; the pair is mirrored.
        EXPECT_LT(Onset(leftSourceLeftEar, kHeadTaps), Onset(leftSourceRightEar, kHeadTaps));
        EXPECT_GT(Energy(leftSourceLeftEar, 0, kHeadTaps), 1.5 * Energy(leftSourceRightEar, 0, kHeadTaps));
        EXPECT_NEAR(Energy(leftSourceLeftEar, 0, kHeadTaps), Energy(rightSourceRightEar, 0, kHeadTaps),
                    1e-6 + 1e-3 * Energy(leftSourceLeftEar, 0, kHeadTaps));
    }
    for (int set = 0; set < kTailSets; ++set) {
        SCOPED_TRACE(set);
        const int n = kTailLengths[set];
        const float* l = g_headphoneTails + TailOffset(set);
        const float* r = l + n;
        EXPECT_GT(Energy(l, 0, n / 8), 1000.0 * Energy(l, n - n / 8, n));
        double cross = 0.0;
        for (int i = 0; i < n; ++i)
            cross += (double)l[i] * r[i];
        EXPECT_LT(std::fabs(cross) / std::sqrt(Energy(l, 0, n) * Energy(r, 0, n)), 0.2);
    }
}

}  // namespace
