// Tests of CDspLimiter: latency, look-ahead fall, hold, rise, linking, non-finite input and channel counts.
#include "driver/dsp/DspLimiter.h"
#include "driver/dsp/tests/FlushToZero.h"
#include "driver/host/testing/HostTest.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

const int kBlock = CDspLimiter::kBlock;

WAVEFORMATEXTENSIBLE FloatFormat(int channels, ULONG rate = 48000)
{
    WAVEFORMATEXTENSIBLE f = {};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = (USHORT)channels;
    f.Format.nSamplesPerSec = rate;
    f.Format.wBitsPerSample = 32;
    f.Format.nBlockAlign = (USHORT)(4 * channels);
    f.Format.nAvgBytesPerSec = rate * f.Format.nBlockAlign;
    f.Format.cbSize = 22;
    f.SubFormat.Data1 = WAVE_FORMAT_IEEE_FLOAT;
    return f;
}

class DspLimiterTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        host::HostTest::SetUp();
        Configure(1.0f, 2);
    }
    void TearDown() override
    {
        m_limiter.Free();
        host::HostTest::TearDown();
    }
    void Configure(float ceiling, int channels)
    {
        ASSERT_EQ(m_limiter.Allocate(), 1);
        m_limiter.SetMode(0);
        m_limiter.SetMaxGain(ceiling);
        m_limiter.SetThreshold(1.0f);
        WAVEFORMATEXTENSIBLE f = FloatFormat(channels);
        m_limiter.SetFormat(&f);
    }
    // Runs whole blocks of one value per block and channel; returns the output of channel 0 and 1.
    void RunBlocks(const std::vector<std::vector<float>>& levels, std::vector<float>* out0, std::vector<float>* out1)
    {
        const size_t blocks = levels[0].size();
        std::vector<float> c0(blocks * kBlock), c1(blocks * kBlock);
        for (size_t b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i) {
                c0[b * kBlock + i] = levels[0][b];
                c1[b * kBlock + i] = levels[1][b];
            }
        }
        float* table[2] = {c0.data(), c1.data()};
        m_limiter.Process(table, (ULONG)(blocks * kBlock));
        *out0 = c0;
        *out1 = c1;
    }

    CFlushToZeroScope m_mode;
    CDspLimiter m_limiter;
};

TEST_F(DspLimiterTest, OutputIsTheInputExactly256FramesLaterAcrossOddCalls)
{
    const int total = 441 * 7;
    std::vector<float> in(total), out;
    for (int i = 0; i < total; ++i)
        in[i] = 0.5f * std::sin(0.01f * (float)i);
    for (int at = 0; at < total; at += 441) {
        std::vector<float> a(in.begin() + at, in.begin() + at + 441), b(a);
        float* table[2] = {a.data(), b.data()};
        m_limiter.Process(table, 441);
        out.insert(out.end(), a.begin(), a.end());
        ASSERT_EQ(a, b);
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    for (int i = 256; i < total; ++i)
        ASSERT_EQ(out[i], in[i - 256]) << i;
}

TEST_F(DspLimiterTest, LoudBlockFallsAheadHoldsTwentyBlocksAndRisesSlowly)
{
    // Block 10 peaks at 4.0; everything else at 0.1.
    const int blocks = 260;
    std::vector<std::vector<float>> levels(2, std::vector<float>(blocks, 0.1f));
    levels[0][10] = 4.0f;
    levels[0][11] = -4.0f;  // the negative peak counts as well
    std::vector<float> out, unused;
    RunBlocks(levels, &out, &unused);
    // Output block b carries input block b - 2.
    auto gainAt = [&](int block, int frame) { return out[(size_t)(block + 2) * kBlock + frame] / levels[0][block]; };

    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LE(std::fabs(out[i]), 1.0f + 1e-6f) << i;
    // The block before the peak already falls, to threshold / peak at its end.
    EXPECT_FLOAT_EQ(gainAt(9, 0), 1.0f);
    EXPECT_NEAR(gainAt(9, kBlock - 1), 0.25f, 0.75f / kBlock + 1e-6f);
    EXPECT_FLOAT_EQ(gainAt(10, 0), 0.25f);
    // Held while the last loud block (11) is in the window of a decision: the decision after block b sets b's gain.
    for (int b = 10; b <= 29; ++b) {
        SCOPED_TRACE(b);
        EXPECT_NEAR(gainAt(b, 64), 0.25f, 1e-6f);
    }
    // Then the rise: 1/80 of the remaining distance per block.
    const float start = gainAt(31, 0);
    const float next = gainAt(32, 0);
    EXPECT_NEAR(next - start, (1.0f - start) / 80.0f, 1e-5f);
    // 200 blocks after the peak its history slot comes round again; it must not dip the gain a second time.
    for (int b = 205; b <= 215; ++b) {
        EXPECT_GE(gainAt(b, 0), gainAt(b - 1, 0) - 1e-6f) << b;
    }
}

TEST_F(DspLimiterTest, ChannelsAreLinkedToTheSmallestTarget)
{
    std::vector<std::vector<float>> levels(2, std::vector<float>(8, 0.1f));
    levels[0][3] = 2.0f;
    std::vector<float> out0, out1;
    RunBlocks(levels, &out0, &out1);
    // Block 3 leaves in output block 5; the quiet channel takes the loud one's gain of 0.5.
    EXPECT_NEAR(out0[5 * kBlock + 10], 1.0f, 1e-6f);
    EXPECT_NEAR(out1[5 * kBlock + 10], 0.05f, 1e-7f);
    EXPECT_EQ(m_limiter.Gain(0), m_limiter.Gain(1));
}

TEST_F(DspLimiterTest, FastRiseTakesOneBlockAndModeDecidesWhetherSetMaxGainRearmsIt)
{
    Configure(2.8183f, 2);
    std::vector<std::vector<float>> levels(2, std::vector<float>(1, 0.01f));
    std::vector<float> out0, out1;
    RunBlocks(levels, &out0, &out1);
    EXPECT_NEAR(m_limiter.Gain(0), 2.8183f, 1e-5f);

    // Mode 1: SetMaxGain keeps the fast rise disarmed, so the next rise closes 1/80 of the distance per block.
    Configure(1.0f, 2);
    m_limiter.SetMode(1);
    RunBlocks(levels, &out0, &out1);
    EXPECT_FLOAT_EQ(m_limiter.Gain(0), 1.0f);
    m_limiter.SetMaxGain(2.8183f);
    RunBlocks(levels, &out0, &out1);
    EXPECT_NEAR(m_limiter.Gain(0), 1.0f + 1.8183f / 80.0f, 1e-5f);
    m_limiter.SetMode(0);
    m_limiter.SetMaxGain(2.8183f);
    RunBlocks(levels, &out0, &out1);
    EXPECT_NEAR(m_limiter.Gain(0), 2.8183f, 1e-5f);
}

TEST_F(DspLimiterTest, SmallestStepStillReachesTheTargetExactly)
{
    // Ceiling a hair above the gain: the distance is below g x 2^-23 per frame.
    Configure(1.0f + 1.1920929e-07f, 2);
    std::vector<std::vector<float>> levels(2, std::vector<float>(3, 0.0f));
    std::vector<float> out0, out1;
    RunBlocks(levels, &out0, &out1);
    EXPECT_EQ(m_limiter.Gain(0), 1.0f + 1.1920929e-07f);
}

TEST_F(DspLimiterTest, NonFinitePeakCountsAsFullScaleAndTheGainRecovers)
{
    std::vector<std::vector<float>> levels(2, std::vector<float>(30, 0.5f));
    levels[0][2] = std::numeric_limits<float>::infinity();
    levels[1][4] = std::nanf("");
    std::vector<float> out0, out1;
    RunBlocks(levels, &out0, &out1);
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(std::isfinite(m_limiter.Gain(c)));
        EXPECT_FLOAT_EQ(m_limiter.Target(c), 1.0f);  // full scale under a threshold of 1.0 gives gain 1
    }
    // Later blocks come out finite and at gain 1.
    EXPECT_EQ(out0[29 * kBlock], 0.5f);
}

TEST_F(DspLimiterTest, MoreThanEightChannelsAreClampedToEight)
{
    WAVEFORMATEXTENSIBLE f = FloatFormat(12);
    m_limiter.SetFormat(&f);
    std::vector<float> data[8];
    float* table[8];
    for (int c = 0; c < 8; ++c) {
        data[c].assign(300, 0.25f);
        table[c] = data[c].data();
    }
    m_limiter.Process(table, 300);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(data[c][0], 0.0f);
        EXPECT_EQ(data[c][299], 0.25f);
    }
}

TEST_F(DspLimiterTest, UnallocatedLimiterLeavesTheBlockAndResetSilencesTheDelay)
{
    CDspLimiter fresh;
    std::vector<float> a(100, 0.5f);
    float* table[1] = {a.data()};
    fresh.Process(table, 100);
    EXPECT_EQ(a, std::vector<float>(100, 0.5f));

    std::vector<float> b(300, 0.5f), c(300, 0.5f);
    float* pair[2] = {b.data(), c.data()};
    m_limiter.Process(pair, 300);
    m_limiter.Reset();
    m_limiter.Process(pair, 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(b[i], 0.0f) << i;
}

TEST_F(DspLimiterTest, FailedAllocationReturnsZeroAndFreesCleanly)
{
    CDspLimiter other;
    host::PoolFailAfter(5);
    EXPECT_EQ(other.Allocate(), 0);
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_EQ(other.Allocate(), 1);
    other.Free();
}

}  // namespace
