// Tests of LinearPhaseIIR, SRC and SimpleSampleDelay: the zero-phase impulse response across block edges, the
// converters' round trip and the delay line.
#include "driver/dsp/tests/FlushToZero.h"
#include "driver/effects/LinearPhaseIIR.h"
#include "driver/effects/SRC.h"
#include "driver/effects/SimpleSampleDelay.h"
#include "driver/host/testing/HostTest.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

class LinearPhaseIIRTest : public host::HostTest
{};

// Runs a signal through the filter in calls of block frames.
std::vector<float> RunFilter(LinearPhaseIIR& f, const std::vector<float>& x, int block)
{
    std::vector<float> y(x.size());
    for (size_t at = 0; at < x.size(); at += block)
        f.Process(&y[at], &x[at], block);
    return y;
}

TEST_F(LinearPhaseIIRTest, ImpulseResponseIsSymmetricAroundTheTailDelay)
{
    CFlushToZeroScope ftz;
    struct Case
    {
        const char* name;
        int factor;
        int block;
        int position;
    };
    const Case cases[] = {
        {"factor 1, mid-block", 1, 512, 2 * 512 + 200},
        {"factor 2, mid-block", 2, 1024, 2 * 1024 + 500},
        {"factor 2, near a block's end", 2, 512, 3 * 512 - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearPhaseIIR f;
        ASSERT_TRUE(f.IsValid());
        f.SetTaps(SRC::kTaps[c.factor - 1]);
        std::vector<float> x(8 * 1024, 0.0f);
        x[c.position] = 1.0f;
        const std::vector<float> y = RunFilter(f, x, c.block);
        const int centre = c.position + LinearPhaseIIR::kDefaultTail;
        float peak = 0.0f;
        for (float v : y)
            peak = std::fmax(peak, std::fabs(v));
        EXPECT_FLOAT_EQ(peak, std::fabs(y[centre]));
        for (int k = 1; k < 40; ++k)
            EXPECT_NEAR(y[centre - k], y[centre + k], 1e-4f * peak) << "k " << k;
        // Unity gain at DC: the taps sum to the same above and below.
        double sum = 0.0;
        for (float v : y)
            sum += v;
        EXPECT_NEAR(sum, 1.0, 2e-3);
    }
}

TEST_F(LinearPhaseIIRTest, ResetForgetsTheHistory)
{
    LinearPhaseIIR f;
    f.SetTaps(SRC::kTaps[1]);
    std::vector<float> x(512, 0.3f), y(512), z(512);
    f.Process(y.data(), x.data(), 512);
    f.Reset();
    f.Process(y.data(), x.data(), 512);
    LinearPhaseIIR fresh;
    fresh.SetTaps(SRC::kTaps[1]);
    fresh.Process(z.data(), x.data(), 512);
    EXPECT_EQ(y, z);
}

TEST_F(LinearPhaseIIRTest, ChannelsTogetherGiveTheSameAsOneByOne)
{
    CFlushToZeroScope ftz;
    for (int count = 1; count <= 8; ++count) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<LinearPhaseIIR>> together, alone;
        std::vector<std::vector<float>> x(count, std::vector<float>(3 * 512)), y1 = x, y2 = x;
        for (int c = 0; c < count; ++c) {
            together.emplace_back(new LinearPhaseIIR);
            alone.emplace_back(new LinearPhaseIIR);
            together.back()->SetTaps(SRC::kTaps[c % 2]);
            alone.back()->SetTaps(SRC::kTaps[c % 2]);
            for (size_t i = 0; i < x[c].size(); ++i)
                x[c][i] = (float)std::sin(0.01 * (double)(i * (c + 1)));
        }
        for (int at = 0; at < 3 * 512; at += 512) {
            LinearPhaseIIR* filters[8];
            float* out[8];
            const float* in[8];
            for (int c = 0; c < count; ++c) {
                filters[c] = together[c].get();
                out[c] = &y1[c][at];
                in[c] = &x[c][at];
                alone[c]->Process(&y2[c][at], &x[c][at], 512);
            }
            LinearPhaseIIR::ProcessMany(filters, out, in, count, 512);
        }
        EXPECT_EQ(y2, y1);
    }
}

TEST_F(LinearPhaseIIRTest, ConverterRoundTripKeepsALowSine)
{
    CFlushToZeroScope ftz;
    struct Case
    {
        const char* name;
        ULONG rate;
        LONG direction;
        LONG factor;
        int streamBlock;
    };
    const Case cases[] = {
        {"96 kHz", 96000, 1, 2, 1024},
        {"48 kHz", 48000, 1, 1, 512},
        {"22.05 kHz", 22050, -1, 2, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRC in(44100, c.rate, 1), out(44100, c.rate, 1);
        ASSERT_TRUE(in.IsValid());
        EXPECT_EQ(c.direction, in.Direction());
        EXPECT_EQ(c.factor, in.Factor());
        const int blocks = 12;
        std::vector<float> x(blocks * c.streamBlock), y(x.size()), mid(512);
        const double w = 2.0 * 3.14159265358979 * 500.0 / c.rate;
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float)(0.5 * std::sin(w * (double)i));
        for (int b = 0; b < blocks; ++b) {
            float* xs = &x[b * c.streamBlock];
            float* ys = &y[b * c.streamBlock];
            if (c.direction > 0) {
                in.Down(mid.data(), xs, c.streamBlock);
                out.Up(ys, mid.data(), 512);
            } else {
                in.Up(mid.data(), xs, c.streamBlock);
                out.Down(ys, mid.data(), 512);
            }
        }
        // Each direction delays by the filter's 64-frame tail at the rate it runs at (the higher one).
        const int lag = c.direction > 0 ? 128 : 64;
        double err = 0.0;
        for (size_t i = 4 * c.streamBlock; i < x.size(); ++i)
            err = std::fmax(err, std::fabs(y[i] - x[i - lag]));
        EXPECT_LT(err, 0.02);
    }
}

TEST_F(LinearPhaseIIRTest, SampleDelayDelaysByWholeFrames)
{
    SimpleSampleDelay d(5, 8);
    ASSERT_TRUE(d.IsValid());
    std::vector<float> stream;
    for (int i = 0; i < 40; ++i)
        stream.push_back((float)(i + 1));
    std::vector<float> delayed;
    for (int at = 0; at < 40; at += 8) {
        EXPECT_EQ(8, d.Process(&stream[at], 8));
        delayed.insert(delayed.end(), d.Delayed(), d.Delayed() + 8);
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i < 5 ? 0.0f : stream[i - 5], delayed[i]) << i;
    EXPECT_EQ(0, d.Process(&stream[0], 9));
}

}  // namespace
