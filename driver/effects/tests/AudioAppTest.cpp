// Tests of AudioApp: the block frame's lag and continuity over calls of any length, the rate frames, the
// channel mappings, and the mended set-up (no allocation after construction, fallback when it failed).
#include "driver/dsp/tests/FlushToZero.h"
#include "driver/effects/AudioApp.h"
#include "driver/host/testing/HostTest.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

class AudioAppTest : public host::HostTest
{};

struct AppDeleter
{
    void operator()(AudioApp* app) const { delete app; }
};

// Channels x frames through the app in calls of `call` frames, output table = input table (as the effect does).
std::vector<std::vector<float>> RunApp(AudioApp& app, std::vector<std::vector<float>> data, int outputs, size_t call)
{
    const size_t frames = data[0].size();
    const int inputs = (int)data.size();
    while ((int)data.size() < 8)
        data.emplace_back(frames, 0.0f);
    for (size_t at = 0; at < frames; at += call) {
        const size_t n = std::min(call, frames - at);
        float* table[8];
        for (int c = 0; c < 8; ++c)
            table[c] = data[c].data() + at;
        app.Process(table, outputs, table, inputs, (ULONG)n);
    }
    data.resize(outputs);
    return data;
}

std::vector<std::vector<float>> Random(int channels, size_t frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<std::vector<float>> s(channels, std::vector<float>(frames));
    for (auto& c : s) {
        for (float& v : c)
            v = u(rng);
    }
    return s;
}

TEST_F(AudioAppTest, CallsOf441FramesAreContinuousAndLagByOneBlockAndTheEngine)
{
    CFlushToZeroScope ftz;
    std::unique_ptr<AudioApp, AppDeleter> app(new AudioApp);
    ASSERT_TRUE(app && app->IsReady());
    app->SetFormat(44100, 2, 2, 256);
    ASSERT_EQ(512, app->BlockLength());
    const size_t frames = 8 * 512;
    std::vector<std::vector<float>> in(2, std::vector<float>(frames, 0.0f));
    const size_t at = 700;
    in[0][at] = 1.0f;
    const auto out = RunApp(*app, in, 2, 441);
    int head = 0, tail = 0, tailLength = 0;
    HeadphoneFir::ChooseTables(1, 29, &head, &tail, &tailLength);
    const size_t lag = 512 + HeadphoneFir::kHeadphoneDelay;
    for (size_t t = 0; t < at + lag; ++t)
        ASSERT_NEAR(0.0f, out[0][t], 1e-6f) << t;
    for (int n = 0; n < 1024; ++n) {
        ASSERT_NEAR(2.0f * g_headphoneHeadSets[head][n], out[0][at + lag + n], 1e-5f) << n;
        ASSERT_NEAR(2.0f * g_headphoneHeadSets[head][1024 + n], out[1][at + lag + n], 1e-5f) << n;
    }

    // The call length changes nothing, at the processing rate and with conversion.
    for (ULONG rate : {44100u, 48000u, 96000u, 22050u}) {
        SCOPED_TRACE(rate);
        const auto x = Random(8, 6 * 1024, rate);
        app->SetFormat(rate, 8, 2, 256);
        const auto a = RunApp(*app, x, 2, 441);
        app->SetFormat(rate, 8, 2, 256);
        const auto b = RunApp(*app, x, 2, 1024);
        EXPECT_EQ(a, b);
    }
}

// The block frame around an engine that passes the ears through, recording the blocks it is given.
class CIdentityApp : public AudioApp
{
public:
    int blocks = 0;
    int lastLength = 0;

protected:
    void ProcessBlock(float* const* outputs, int outputCount, float* const* inputs, int, int n) override
    {
        ++blocks;
        lastLength = n;
        for (int c = 0; c < outputCount; ++c)
            kitCopy_32f(inputs[c], outputs[c], n);
    }
    void ResetProcessor() override { blocks = 0; }
};

TEST_F(AudioAppTest, RateFramesConvertToTheProcessingBlockAndBack)
{
    CFlushToZeroScope ftz;
    struct Case
    {
        const char* name;
        ULONG rate;
        int length;
        LONG direction;
        LONG factor;
        int lag;
        double tolerance;
    };
    const Case cases[] = {
        // Block, then the forward-backward filter's 64-frame tail on each side at the higher rate.
        {"96 kHz: 1024 -> 512 -> 1024", 96000, 1024, 1, 2, 1024 + 128, 0.01},
        {"48 kHz: factor 1 still filters both ways", 48000, 512, 1, 1, 512 + 128, 0.01},
        {"44.1 kHz: no conversion", 44100, 512, 0, 1, 512, 1e-6},
        {"22.05 kHz: 256 -> 512 -> 256", 22050, 256, -1, 2, 256 + 64, 0.01},
        {"192 kHz: no coefficients, unconverted", 192000, 512, 0, 1, 512, 1e-6},
        {"8 kHz: no coefficients, unconverted", 8000, 512, 0, 1, 512, 1e-6},
    };
    std::unique_ptr<CIdentityApp, AppDeleter> app(new CIdentityApp);
    ASSERT_TRUE(app && app->IsReady());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, app->SetFormat(c.rate, 8, 2, 256));
        EXPECT_EQ(c.length, app->BlockLength());
        EXPECT_EQ(c.direction, app->Direction());
        EXPECT_EQ(c.factor, app->Factor());
        const size_t frames = 12 * 1024;
        std::vector<std::vector<float>> in(2, std::vector<float>(frames));
        const double w = 2.0 * 3.14159265358979 * 400.0 / c.rate;
        for (size_t i = 0; i < frames; ++i) {
            in[0][i] = (float)(0.5 * std::sin(w * (double)i));
            in[1][i] = (float)(0.25 * std::cos(w * (double)i));
        }
        const auto out = RunApp(*app, in, 2, 300);
        EXPECT_EQ((int)(frames / c.length), app->blocks);
        EXPECT_EQ(512, app->lastLength);
        double err = 0.0;
        for (size_t i = 4 * 1024; i < frames; ++i) {
            err = std::fmax(err, std::fabs(out[0][i] - in[0][i - c.lag]));
            err = std::fmax(err, std::fabs(out[1][i] - in[1][i - c.lag]));
        }
        EXPECT_LT(err, c.tolerance);
    }
}

TEST_F(AudioAppTest, SetFormatReconfiguresWithoutAllocating)
{
    std::unique_ptr<AudioApp, AppDeleter> app(new AudioApp);
    ASSERT_TRUE(app && app->IsReady());
    const size_t blocks = host::PoolBlockCount();
    host::PoolFailAfter(0);
    for (ULONG rate : {96000u, 48000u, 22050u, 0u, 44100u})
        app->SetFormat(rate, 8, 8, 256);
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_EQ(blocks, host::PoolBlockCount());
    EXPECT_TRUE(app->IsReady());
    EXPECT_EQ(512, app->BlockLength());  // rate 0 counted as the processing rate
}

TEST_F(AudioAppTest, FailedAllocationFallsBackToTheDownMix)
{
    // Every allocation the app makes after its own block fails; the virtualiser must not touch missing buffers.
    for (size_t allowed : {1u, 5u, 20u}) {
        SCOPED_TRACE(allowed);
        host::PoolFailAfter(allowed);
        AudioApp* raw = new AudioApp;
        host::PoolFailAfter(SIZE_MAX);
        std::unique_ptr<AudioApp, AppDeleter> app(raw);
        ASSERT_TRUE(app);
        EXPECT_FALSE(app->IsReady());
        app->SetFormat(96000, 8, 2, 256);
        const auto in = Random(6, 700, 9u);
        const auto out = RunApp(*app, in, 2, 700);
        for (size_t i = 0; i < 700; ++i) {
            const float l = 0.5f * (0.707f * in[2][i] + in[0][i] + in[3][i] + in[4][i]);
            ASSERT_FLOAT_EQ(l, out[0][i]) << i;
        }
    }
    host::PoolFailAfter(0);
    AudioApp* none = new AudioApp;
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_EQ(nullptr, none);
}

TEST_F(AudioAppTest, ChannelMappings)
{
    // One frame with distinct values per channel: L 1, R 2, C 4, LFE 8, BL 16, BR 32, SL 64, SR 128.
    const float v[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    struct Case
    {
        const char* name;
        int inputs;
        int outputs;
        float divisor;
        std::vector<float> want;
    };
    const float c = 0.707f * 4.0f;
    const std::vector<Case> cases = {
        {"1 -> 2: input 0 only", 1, 2, 2.0f, {1, -1}},
        {"2 -> 2: copied", 2, 2, 2.0f, {1, 2}},
        {"6 -> 2, divisor 2", 6, 2, 2.0f, {0.5f * (c + 1 + 8 + 16), 0.5f * (c + 2 + 8 + 32)}},
        {"8 -> 2, divisor 1", 8, 2, 1.0f, {c + 1 + 8 + 16 + 64, c + 2 + 8 + 32 + 128}},
        {"8 -> 2, divisor 0 counts as 1", 8, 2, 0.0f, {c + 1 + 8 + 16 + 64, c + 2 + 8 + 32 + 128}},
        {"4 -> 2: the channels it has", 4, 2, 1.0f, {c + 1 + 8, c + 2 + 8}},
        {"6 -> 8: copied, the rest zeroed", 6, 8, 2.0f, {1, 2, 4, 8, 16, 32, 0, 0}},
        {"8 -> 6: the first six", 8, 6, 2.0f, {1, 2, 4, 8, 16, 32}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float in[8][1], out[8][1];
        float* inputs[8];
        float* outputs[8];
        for (int i = 0; i < 8; ++i) {
            in[i][0] = v[i];
            out[i][0] = -1.0f;
            inputs[i] = in[i];
            outputs[i] = out[i];
        }
        AudioApp::MapChannels(outputs, k.outputs, inputs, k.inputs, 1, k.divisor);
        for (size_t i = 0; i < k.want.size(); ++i)
            EXPECT_FLOAT_EQ(k.want[i], out[i][0]) << "output " << i;
        // In place, as the effect calls it.
        AudioApp::MapChannels(inputs, k.outputs, inputs, k.inputs, 1, k.divisor);
        for (size_t i = 0; i < k.want.size(); ++i) {
            if (k.want[i] != -1.0f) {
                EXPECT_FLOAT_EQ(k.want[i], in[i][0]) << "in place, output " << i;
            }
        }
    }
}

}  // namespace
