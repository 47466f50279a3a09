// Tests of CSurroundNetwork: against a frame-by-frame model of the network, the 16-bit output, rate and format
// changes, 6-channel input and the decay of the room.
#include "driver/dsp/tests/FlushToZero.h"
#include "driver/effects/SurroundNetwork.h"
#include "driver/effects/SurroundNetworkTables.h"
#include "driver/host/testing/HostTest.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Planar channels of one block.
struct Block
{
    explicit Block(int frames, int channels = 8) : data(channels, std::vector<float>(frames, 0.0f))
    {
        for (int c = 0; c < 8; ++c)
            table[c] = c < channels ? data[c].data() : nullptr;
    }
    std::vector<std::vector<float>> data;
    float* table[8];
};

// The network frame by frame as its algorithm reads, every signal kept as a full history (x[n - k] is 0 before
// the start), independent of the ring layout the class uses.
class CReferenceNetwork
{
public:
    explicit CReferenceNetwork(ULONG code) : m_code(code)
    {
        const SurroundRecord& r = g_surroundRecords[code];
        const float* v = r.values;
        const int K = (int)g_surroundDampingTaps[code];
        m_K = K;
        for (int k = 0; k < 4; ++k) {
            m_D[k] = (int)*v++;
            m_t[k].assign(v, v + K);
            v += K;
        }
        m_g.assign(v, v + 8), v += 8;
        m_hp.assign(v, v + 5), v += 5;
        m_f.assign(v, v + 11), v += 11;
        m_w.assign(v, v + 12), v += 12;
        for (int i = 0; i < 7; ++i) {
            int n = (int)*v++;
            m_c[i].assign(v, v + n);
            v += n;
        }
        m_s.assign(v, v + 14), v += 14;
        m_h.assign(v, v + 30), v += 30;
        for (int k = 0; k < 4; ++k) {
            m_M[k].assign(v, v + 4);
            v += 5;
        }
    }

    // 8 input values of one frame (L R C LFE BL BR SL SR); 6-channel streams pass SL = SR = 0.
    void Frame(const float* in, float* left, float* right)
    {
        const float Lp = in[0] + in[3], Rp = in[1] + in[3], C = in[2], BL = in[4], BR = in[5], SL = in[6], SR = in[7];
        float line[4];
        for (int k = 0; k < 4; ++k) {
            line[k] = 0.0f;
            for (int j = 1; j <= m_K; ++j)
                line[k] += m_t[k][j - 1] * Past(m_v[k], m_D[k] + j - 1);  // v[n - D - j]: v[n] is not pushed yet
        }
        const float xs[4] = {m_g[0] * Rp + m_g[1] * BR, m_g[2] * Lp + m_g[3] * BL, m_g[4] * SL + m_g[5] * C,
                             m_g[6] * SR + m_g[7] * C};
        float y[4];
        for (int k = 0; k < 4; ++k) {
            m_x[k].push_back(xs[k]);
            y[k] = 2.0f
                * (m_hp[0] * xs[k] + m_hp[1] * Past(m_x[k], 1) + m_hp[2] * Past(m_x[k], 2) + m_hp[3] * Past(m_y[k], 0)
                   + m_hp[4] * Past(m_y[k], 1));
        }
        for (int k = 0; k < 4; ++k)
            m_y[k].push_back(y[k]);
        // C', FL, FR, SL', SR', BL', BR'
        const float feeds[7] = {
            m_f[0] * C,  m_f[1] * Lp + m_f[2] * line[3], m_f[3] * Rp + m_f[4] * line[0], m_f[5] * SL,
            m_f[6] * SR, m_f[7] * BL + m_f[8] * line[1], m_f[9] * BR + m_f[10] * line[2]};
        for (int s = 0; s < 7; ++s)
            m_feeds[s].push_back(feeds[s]);
        const float u[7] = {feeds[0],
                            m_w[0] * feeds[1] + m_w[1] * feeds[2],
                            m_w[2] * feeds[1] + m_w[3] * feeds[2],
                            m_w[4] * feeds[3] + m_w[5] * feeds[4],
                            m_w[6] * feeds[3] + m_w[7] * feeds[4],
                            m_w[8] * feeds[5] + m_w[9] * feeds[6],
                            m_w[10] * feeds[5] + m_w[11] * feeds[6]};
        float sumL = 0.0f, sumR = 0.0f;
        for (int i = 0; i < 7; ++i) {
            m_u[i].push_back(u[i]);
            float g = 0.0f;
            for (size_t k = 1; k <= m_c[i].size(); ++k)
                g += m_c[i][k - 1] * Past(m_u[i], 2 * (int)k);
            sumL += m_s[i] * g;
            sumR += m_s[7 + i] * g;
        }
        m_sums[0].push_back(sumL);
        m_sums[1].push_back(sumR);
        const std::vector<float>* ls[5] = {&m_sums[0], &m_feeds[0], &m_feeds[1], &m_feeds[3], &m_feeds[5]};
        const std::vector<float>* rs[5] = {&m_sums[1], &m_feeds[0], &m_feeds[2], &m_feeds[4], &m_feeds[6]};
        float l = 0.0f, r = 0.0f;
        for (int s = 0; s < 5; ++s) {
            l += m_h[3 * s] * Past(*ls[s], 0) + m_h[3 * s + 1] * Past(*ls[s], 1) + m_h[3 * s + 2] * Past(*ls[s], 2);
            r += m_h[15 + 3 * s] * Past(*rs[s], 0) + m_h[15 + 3 * s + 1] * Past(*rs[s], 1)
                + m_h[15 + 3 * s + 2] * Past(*rs[s], 2);
        }
        *left = Quantise(l);
        *right = Quantise(r);
        float S[4];
        for (int k = 0; k < 4; ++k)
            S[k] = y[k] + line[k];
        for (int k = 0; k < 4; ++k) {
            m_v[k].push_back(m_M[k][0] * S[0] + m_M[k][1] * S[1] + m_M[k][2] * S[2] + m_M[k][3] * S[3]);
        }
    }

private:
    // The value lag frames before the newest one pushed (lag 0: the newest).
    static float Past(const std::vector<float>& signal, int lag)
    {
        long i = (long)signal.size() - 1 - lag;
        return i >= 0 ? signal[i] : 0.0f;
    }
    static float Quantise(float v)
    {
        if (v >= 0.9999847412109375f)
            v = 0.999969482421875f;
        else if (v < -0.9999847412109375f)
            v = -1.0f;
        long t = (long)(65536.5 + 32768.0 * (double)v);
        return (float)(int16_t)(uint16_t)(t & 0xFFFF) / 32768.0f;
    }

    ULONG m_code;
    int m_K, m_D[4];
    std::vector<float> m_t[4], m_g, m_hp, m_f, m_w, m_c[7], m_s, m_h, m_M[4];
    std::vector<float> m_v[4], m_x[4], m_y[4], m_feeds[7], m_u[7], m_sums[2];
};

class SurroundNetworkTest : public host::HostTest
{
protected:
    SurroundNetworkTest() : m_net(new CSurroundNetwork()) { m_net->Init(); }

    // Runs frames of noise through both the network (in calls of the given sizes) and the model.
    void CompareWithModel(ULONG rate, ULONG code, int channels, const std::vector<int>& calls)
    {
        m_net->SetFormat(rate, (ULONG)channels - 1);
        CReferenceNetwork model(code);
        std::mt19937 gen(rate + channels);
        std::uniform_real_distribution<float> noise(-0.6f, 0.6f);
        int frame = 0;
        for (int n : calls) {
            Block block(n);
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < n; ++i)
                    block.data[c][i] = noise(gen);
            }
            std::vector<std::vector<float>> inputs = block.data;
            m_net->Process(block.table, block.table, (ULONG)n);
            for (int i = 0; i < n; ++i, ++frame) {
                float in[8] = {};
                for (int c = 0; c < channels; ++c)
                    in[c] = inputs[c][i];
                float l, r;
                model.Frame(in, &l, &r);
                ASSERT_EQ(block.data[0][i], l) << "frame " << frame;
                ASSERT_EQ(block.data[1][i], r) << "frame " << frame;
            }
            // Inputs 2 to 7 stay at full scale, untouched.
            for (int c = 2; c < channels; ++c)
                ASSERT_EQ(block.data[c], inputs[c]) << "channel " << c;
        }
    }

    CFlushToZeroScope m_mode;
    std::unique_ptr<CSurroundNetwork> m_net;
};

TEST_F(SurroundNetworkTest, MatchesTheFrameByFrameNetworkAtEveryRate)
{
    struct Case
    {
        ULONG rate, code;
        int channels;
    };
    const Case cases[] = {{48000, 0, 8}, {44100, 1, 8}, {32000, 2, 8}, {96000, 16, 8}, {88200, 17, 8}, {48000, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        m_net->Init();
        // Long enough for every delay line to come round at least once, in calls that do not line up with passes.
        CompareWithModel(c.rate, c.code, c.channels, {512, 441, 37, 1, 512, 512, 300, 512, 512, 512, 512, 512});
        EXPECT_EQ(m_net->ActiveRateCode(), c.code);
    }
}

TEST_F(SurroundNetworkTest, FullScaleGivesTheLargestSixteenBitValues)
{
    m_net->SetFormat(48000, 7);
    const float values[] = {1.0f, -1.0f, 3.0f, -3.0f};
    const float expect[] = {0.999969482421875f, -1.0f, 0.999969482421875f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(values[i]);
        Block block(16);
        for (int c = 0; c < 8; ++c)
            block.data[c].assign(16, values[i]);
        m_net->Process(block.table, block.table, 16);
        EXPECT_EQ(block.data[0][0], expect[i]);
        EXPECT_EQ(block.data[1][0], expect[i]);
    }
    // A non-finite sum gives 0, not an undefined conversion.
    Block block(4);
    block.data[0][0] = std::numeric_limits<float>::infinity();
    m_net->Process(block.table, block.table, 4);
    EXPECT_EQ(block.data[0][0], 0.0f);
}

TEST_F(SurroundNetworkTest, RateCodesAndRingLengths)
{
    struct Case
    {
        ULONG rate, code, ring;
    };
    const Case cases[] = {{48000, 0, 3588},  {44100, 1, 3307},  {22050, 1, 3307}, {32000, 2, 2408},
                          {96000, 16, 7155}, {88200, 17, 6595}, {192000, 1, 3307}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        m_net->SetFormat(c.rate, 7);
        Block block(100);
        m_net->Process(block.table, block.table, 100);
        EXPECT_EQ(m_net->ActiveRateCode(), c.code);
        EXPECT_EQ(m_net->RingLength(), c.ring);
    }
}

TEST_F(SurroundNetworkTest, RateSwitchClearsTheRingAndRestartsTheWritePosition)
{
    m_net->SetFormat(48000, 7);
    Block loud(512);
    for (int c = 0; c < 8; ++c)
        loud.data[c][0] = 0.8f;
    m_net->Process(loud.table, loud.table, 512);

    m_net->SetFormat(96000, 7);
    for (int round = 0; round < 20; ++round) {
        Block quiet(500);
        m_net->Process(quiet.table, quiet.table, 500);
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(quiet.data[0][i], 0.0f) << round << ":" << i;
            ASSERT_EQ(quiet.data[1][i], 0.0f) << round << ":" << i;
        }
        if (round == 0) {
            EXPECT_EQ(m_net->RingLength(), 7155u);
            EXPECT_EQ(m_net->WriteOffset(), 500u);
        }
    }
    EXPECT_EQ(m_net->WriteOffset(), (20u * 500u) % 7155u);
}

TEST_F(SurroundNetworkTest, SetFormatThenResetAppliesTheRateBeforeAnyProcess)
{
    m_net->SetFormat(48000, 7);
    Block block(64);
    m_net->Process(block.table, block.table, 64);
    m_net->SetFormat(96000, 7);
    m_net->Reset();
    EXPECT_EQ(m_net->ActiveRateCode(), 16u);
    EXPECT_EQ(m_net->RingLength(), 7155u);
    EXPECT_EQ(m_net->WriteOffset(), 0u);
    m_net->Process(block.table, block.table, 64);
    EXPECT_EQ(m_net->RingLength(), 7155u);
    EXPECT_EQ(m_net->WriteOffset(), 64u);

    // Reset keeps the active channel code; a different pending one is applied at the next Process.
    m_net->SetFormat(96000, 5);
    m_net->Reset();
    EXPECT_EQ(m_net->ActiveChannelCode(), 7u);
    m_net->Process(block.table, block.table, 64);
    EXPECT_EQ(m_net->ActiveChannelCode(), 5u);
}

TEST_F(SurroundNetworkTest, SixChannelsIgnoreTheSidesAndAddTheLfeToBothFronts)
{
    auto run = [&](const std::vector<std::pair<int, float>>& impulses, int channels) {
        std::unique_ptr<CSurroundNetwork> net(new CSurroundNetwork());
        net->Init();
        net->SetFormat(48000, (ULONG)channels - 1);
        std::vector<float> out;
        for (int b = 0; b < 8; ++b) {
            Block block(512);
            if (b == 0) {
                for (auto& imp : impulses)
                    block.data[imp.first][0] = imp.second;
            }
            net->Process(block.table, block.table, 512);
            out.insert(out.end(), block.data[0].begin(), block.data[0].end());
            out.insert(out.end(), block.data[1].begin(), block.data[1].end());
        }
        return out;
    };
    const std::vector<float> lfe = run({{3, 0.3f}, {6, 0.5f}, {7, -0.5f}}, 6);
    const std::vector<float> fronts = run({{0, 0.3f}, {1, 0.3f}}, 6);
    EXPECT_EQ(lfe, fronts);
    const std::vector<float> sides = run({{6, 0.5f}}, 8);
    EXPECT_NE(sides, std::vector<float>(sides.size(), 0.0f));
}

TEST_F(SurroundNetworkTest, OtherChannelCountsGiveSilenceAndRefusedFormatsKeepTheActiveOne)
{
    m_net->SetFormat(48000, 1);
    Block stereo(128, 2);
    stereo.data[0].assign(128, 0.5f);
    stereo.data[1].assign(128, 0.5f);
    float* table[8] = {stereo.table[0], stereo.table[1]};
    m_net->Process(table, table, 128);
    EXPECT_EQ(stereo.data[0], std::vector<float>(128, 0.0f));

    m_net->SetFormat(48000, 8);  // 9 channels
    EXPECT_FALSE(m_net->IsSupported());
    m_net->Process(table, table, 128);
    EXPECT_EQ(m_net->ActiveChannelCode(), 1u);
}

TEST_F(SurroundNetworkTest, ImpulseResponseIsARoomThatDecays)
{
    m_net->SetFormat(48000, 7);
    std::vector<double> energy;  // per 100 ms
    double window = 0;
    int frames = 0;
    for (int b = 0; b < 200; ++b) {
        Block block(480);
        if (b == 0) {
            block.data[0][0] = 0.9f;
            block.data[5][0] = 0.9f;
        }
        m_net->Process(block.table, block.table, 480);
        for (int i = 0; i < 480; ++i, ++frames) {
            ASSERT_TRUE(std::isfinite(block.data[0][i]));
            window += (double)block.data[0][i] * block.data[0][i] + (double)block.data[1][i] * block.data[1][i];
            if ((frames + 1) % 4800 == 0) {
                energy.push_back(window);
                window = 0;
            }
        }
    }
    ASSERT_EQ(energy.size(), 20u);
    // A reverberant tail after the direct sound, falling by well over 60 dB within two seconds.
    EXPECT_GT(energy[1], 0.0);
    EXPECT_GT(energy[2], 0.0);
    EXPECT_LT(energy[3], energy[0]);
    EXPECT_LT(energy[19], energy[0] * 1e-6);
}

}  // namespace
