// Tests of the kit's sample conversions, interleaving and integer-factor sampling.
#include "driver/kit/Kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(KitConvertTest, FloatTo16BitScalesSaturatesAndRounds)
{
    struct Case
    {
        float in;
        Kit16s zero, nearest;
    };
    // Scale 2^15: 0.5 -> 16384; values beyond full scale saturate; fractions of an LSB decide the rounding.
    const Case cases[] = {
        {0.5f, 16384, 16384},
        {1.0f, 32767, 32767},
        {-1.0f, -32768, -32768},
        {2.0f, 32767, 32767},
        {-3.0f, -32768, -32768},
        {100.75f / 32768.0f, 100, 101},
        {-100.75f / 32768.0f, -100, -101},
        {100.25f / 32768.0f, 100, 100},
        {0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Kit16s z = 0, n = 0;
        ASSERT_EQ(kitConvert_32f16s_Sfs(&c.in, &z, 1, kitRndZero, -15), kitStsNoErr);
        ASSERT_EQ(kitConvert_32f16s_Sfs(&c.in, &n, 1, kitRndNear, -15), kitStsNoErr);
        EXPECT_EQ(z, c.zero);
        EXPECT_EQ(n, c.nearest);
    }
    Kit16s out;
    float nan = std::nanf("");
    EXPECT_EQ(kitConvert_32f16s_Sfs(&nan, &out, 1, kitRndZero, -15), kitStsNoErr);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(kitConvert_32f16s_Sfs(&nan, &out, 1, (KitRoundMode)7, -15), kitStsRoundModeErr);
}

TEST(KitConvertTest, IntegerToFloatScales)
{
    const Kit16s s16[] = {-32768, -1, 0, 16384, 32767};
    float f[5];
    ASSERT_EQ(kitConvert_16s32f_Sfs(s16, f, 5, 15), kitStsNoErr);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[1], -1.0f / 32768);
    EXPECT_EQ(f[3], 0.5f);
    EXPECT_EQ(f[4], 32767.0f / 32768);

    const Kit32s s32[] = {INT32_MIN, 1 << 30, 1310720};
    ASSERT_EQ(kitConvert_32s32f_Sfs(s32, f, 2, 31), kitStsNoErr);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[1], 0.5f);
    ASSERT_EQ(kitConvert_32s32f(s32 + 2, f, 1), kitStsNoErr);
    EXPECT_EQ(f[0], 1310720.0f);

    const float big[] = {1.0f, -1.0f, 0.25f};
    Kit32s out[3];
    ASSERT_EQ(kitConvert_32f32s_Sfs(big, out, 3, kitRndZero, -31), kitStsNoErr);
    EXPECT_EQ(out[0], INT32_MAX);
    EXPECT_EQ(out[1], INT32_MIN);
    EXPECT_EQ(out[2], 1 << 29);
}

TEST(KitConvertTest, Packed24BitRoundTripsWithSignAndSaturation)
{
    // Little-endian, three bytes a sample: 0x7FFFFF, -1, -0x800000, 0x123456.
    const Kit8u packed[] = {0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x56, 0x34, 0x12};
    float f[4];
    ASSERT_EQ(kitConvert_24s32f(packed, f, 4), kitStsNoErr);
    EXPECT_EQ(f[0], 8388607.0f);
    EXPECT_EQ(f[1], -1.0f);
    EXPECT_EQ(f[2], -8388608.0f);
    EXPECT_EQ(f[3], (float)0x123456);

    ASSERT_EQ(kitDivC_32f_I(8388608.0f, f, 4), kitStsNoErr);
    Kit8u back[12];
    ASSERT_EQ(kitConvert_32f24s_Sfs(f, back, 4, -23), kitStsNoErr);
    EXPECT_EQ(std::vector<Kit8u>(back, back + 12), std::vector<Kit8u>(packed, packed + 12));

    const float over[] = {1.5f, -1.5f};
    ASSERT_EQ(kitConvert_32f24s_Sfs(over, back, 2, -23), kitStsNoErr);
    EXPECT_EQ(std::vector<Kit8u>(back, back + 6), (std::vector<Kit8u>{0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}));
}

TEST(KitConvertTest, InterleaveAndDeinterleaveAreInverse)
{
    const int channels = 3, frames = 5;
    std::vector<float> planar[channels];
    const float* in[channels];
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i)
            planar[c].push_back((float)(10 * c + i));
        in[c] = planar[c].data();
    }
    std::vector<float> mixed(channels * frames);
    ASSERT_EQ(kitInterleave_32f(in, channels, frames, mixed.data()), kitStsNoErr);
    EXPECT_EQ(mixed[0], 0.0f);
    EXPECT_EQ(mixed[1], 10.0f);
    EXPECT_EQ(mixed[5], 21.0f);
    std::vector<float> out[channels];
    float* outp[channels];
    for (int c = 0; c < channels; ++c) {
        out[c].resize(frames);
        outp[c] = out[c].data();
    }
    ASSERT_EQ(kitDeinterleave_32f(mixed.data(), channels, frames, outp), kitStsNoErr);
    for (int c = 0; c < channels; ++c)
        EXPECT_EQ(out[c], planar[c]);
    outp[1] = nullptr;
    EXPECT_EQ(kitDeinterleave_32f(mixed.data(), channels, frames, outp), kitStsNullPtrErr);
}

TEST(KitConvertTest, SamplingKeepsItsPhaseAcrossCalls)
{
    std::vector<float> src(23);
    for (int i = 0; i < 23; ++i)
        src[i] = (float)(i + 1);

    // Down by 3 from phase 1, as one call and as calls of 5, 7 and 11 samples.
    std::vector<float> whole(10), pieces(10);
    int len = 0, phase = 1;
    ASSERT_EQ(kitSampleDown_32f(src.data(), 23, whole.data(), &len, 3, &phase), kitStsNoErr);
    ASSERT_EQ(len, 8);
    EXPECT_EQ(whole[0], 2.0f);
    EXPECT_EQ(whole[7], 23.0f);
    EXPECT_EQ(phase, 2);
    int at = 0, got = 0;
    phase = 1;
    for (int piece : {5, 7, 11}) {
        ASSERT_EQ(kitSampleDown_32f(src.data() + at, piece, pieces.data() + got, &len, 3, &phase), kitStsNoErr);
        at += piece;
        got += len;
    }
    EXPECT_EQ(got, 8);
    EXPECT_EQ(pieces, whole);

    // Up by 2: the sample then a zero (phase 0), or a zero then the sample (phase 1).
    std::vector<float> up(8);
    phase = 1;
    ASSERT_EQ(kitSampleUp_32f(src.data(), 4, up.data(), &len, 2, &phase), kitStsNoErr);
    EXPECT_EQ(len, 8);
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(up, (std::vector<float>{0, 1, 0, 2, 0, 3, 0, 4}));

    phase = 3;
    EXPECT_EQ(kitSampleDown_32f(src.data(), 23, whole.data(), &len, 3, &phase), kitStsSamplePhaseErr);
    phase = 0;
    EXPECT_EQ(kitSampleUp_32f(src.data(), 4, up.data(), &len, 0, &phase), kitStsSampleFactorErr);
}

}  // namespace
