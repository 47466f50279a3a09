// Tests of HeadphoneFir against a direct time-domain convolution with the same responses, the impulse response,
// room changes that keep the rings, the crosstalk stage and refused channel counts.
#include "driver/dsp/tests/FlushToZero.h"
#include "driver/effects/headphonefir.h"
#include "driver/host/testing/HostTest.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

const int N = HeadphoneFir::HEADPHONEFIR_N;

class HeadphoneFirTest : public host::HostTest
{};

// Channels x frames of input.
typedef std::vector<std::vector<float>> Signal;

Signal RandomSignal(int channels, int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    Signal s(channels, std::vector<float>(frames));
    for (auto& c : s) {
        for (float& v : c)
            v = u(rng);
    }
    return s;
}

// The five loudspeaker feeds the engine hears: LFE into the front pair, the side pair folded into the back pair.
Signal Sources(const Signal& in)
{
    const size_t frames = in[0].size();
    const int channels = (int)in.size();
    if (channels == 2)
        return in;
    Signal s(5, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i) {
        float bl = in[4][i], br = in[5][i];
        if (channels == 8) {
            bl = 0.95f * in[4][i] + 0.312f * in[5][i] + in[6][i];
            br = 0.312f * in[4][i] + 0.95f * in[5][i] + in[7][i];
        }
        s[0][i] = in[0][i] + in[3][i];
        s[1][i] = in[1][i] + in[3][i];
        s[2][i] = in[2][i];
        s[3][i] = bl;
        s[4][i] = br;
    }
    return s;
}

// Ear e at frame t before the final stage, with the responses of room / angle: 2 x (sum of the head responses
// applied to each source, plus the tail applied to the sum of the sources 1024 frames later).
double Ear(const Signal& src, int e, int roomCode, int angleCode, int t)
{
    int head = 0, tail = 0, tailLength = 0;
    HeadphoneFir::ChooseTables(roomCode, angleCode, &head, &tail, &tailLength);
    const float* h = g_headphoneHeadSets[head];
    const float* tl = g_headphoneTails + headphone::TailOffset(tail) + e * tailLength;
    double y = 0.0;
    for (size_t s = 0; s < src.size(); ++s) {
        const float* r = h + (2 * s + e) * headphone::kHeadTaps;
        for (int k = 0; k < headphone::kHeadTaps && k <= t; ++k)
            y += (double)r[k] * src[s][t - k];
    }
    for (int k = 0; k < tailLength && k + 1024 <= t; ++k) {
        double sum = 0.0;
        for (size_t s = 0; s < src.size(); ++s)
            sum += src[s][t - 1024 - k];
        y += (double)tl[k] * sum;
    }
    return 2.0 * y;
}

// Runs the engine block by block (block b with the room of rooms[b]), giving both outputs.
Signal RunEngine(HeadphoneFir& fir, const Signal& in, const std::vector<std::pair<int, int>>& rooms)
{
    const int blocks = (int)(in[0].size() / N);
    Signal out(2, std::vector<float>(blocks * N));
    for (int b = 0; b < blocks; ++b) {
        if (b == 0 || rooms[b] != rooms[b - 1])
            fir.LoadRoom(rooms[b].first, rooms[b].second);
        std::vector<std::vector<float>> copy(in.size());
        float* inputs[8] = {};
        for (size_t c = 0; c < in.size(); ++c) {
            copy[c].assign(in[c].begin() + b * N, in[c].begin() + (b + 1) * N);
            inputs[c] = copy[c].data();
        }
        float* outputs[2] = {&out[0][b * N], &out[1][b * N]};
        fir.Process(outputs, 2, inputs, (int)in.size(), N);
    }
    return out;
}

void ExpectMatchesReference(const Signal& in, const Signal& out, const std::vector<std::pair<int, int>>& rooms,
                            int step)
{
    const Signal src = Sources(in);
    const int delay = HeadphoneFir::kHeadphoneDelay;
    double peak = 0.0, worst = 0.0;
    for (int t = delay; t < (int)out[0].size(); t += step) {
        const int produced = t - delay;  // frame of the engine's result before the final stage
        const std::pair<int, int>& room = rooms[produced / N];
        for (int e = 0; e < 2; ++e) {
            const double ref = Ear(src, e, room.first, room.second, produced);
            peak = std::fmax(peak, std::fabs(ref));
            worst = std::fmax(worst, std::fabs(ref - out[e][t]));
        }
    }
    EXPECT_GT(peak, 0.05);
    EXPECT_LT(worst, 2e-4 * peak) << "peak " << peak;
}

TEST_F(HeadphoneFirTest, MatchesDirectConvolution)
{
    CFlushToZeroScope ftz;
    struct Case
    {
        const char* name;
        int channels;
        int room;
        int angle;
        int blocks;
    };
    const Case cases[] = {
        {"8 channels, room 3, angle 40 (longest tail)", 8, 3, 40, 18},
        {"6 channels, room 2, angle 31", 6, 2, 31, 16},
        {"2 channels, room 1, angle 24", 2, 1, 24, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fir = std::make_unique<HeadphoneFir>();
        ASSERT_TRUE(fir->IsReady());
        const Signal in = RandomSignal(c.channels, c.blocks * N, 7u + c.channels);
        const std::vector<std::pair<int, int>> rooms(c.blocks, {c.room, c.angle});
        const Signal out = RunEngine(*fir, in, rooms);
        ExpectMatchesReference(in, out, rooms, 7);
    }
}

TEST_F(HeadphoneFirTest, ImpulseGivesHeadResponseThenTailAfter255Frames)
{
    auto fir = std::make_unique<HeadphoneFir>();  // room code 1, angle code 29, no crosstalk stage
    ASSERT_EQ(1, fir->RoomCode());
    ASSERT_EQ(29, fir->AngleCode());
    ASSERT_EQ(6, fir->TailPartitions());
    const int blocks = 10;
    Signal in(2, std::vector<float>(blocks * N, 0.0f));
    in[0][0] = 1.0f;
    const Signal out = RunEngine(*fir, in, std::vector<std::pair<int, int>>(blocks, {1, 29}));
    int head = 0, tail = 0, tailLength = 0;
    HeadphoneFir::ChooseTables(1, 29, &head, &tail, &tailLength);
    for (int e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        const float* h = g_headphoneHeadSets[head] + e * headphone::kHeadTaps;
        const float* tl = g_headphoneTails + headphone::TailOffset(tail) + e * tailLength;
        for (int t = 0; t < 255; ++t)
            ASSERT_EQ(0.0f, out[e][t]) << t;
        for (int n = 0; n + 255 < (int)out[e].size(); ++n) {
            const float want = n < 1024 ? 2.0f * h[n] : n - 1024 < tailLength ? 2.0f * tl[n - 1024] : 0.0f;
            ASSERT_NEAR(want, out[e][n + 255], 2e-6f) << n;
        }
    }
}

TEST_F(HeadphoneFirTest, AngleChangeReplacesResponsesAndKeepsTheRings)
{
    CFlushToZeroScope ftz;
    auto fir = std::make_unique<HeadphoneFir>();
    const int blocks = 16;
    const Signal in = RandomSignal(6, blocks * N, 3u);
    std::vector<std::pair<int, int>> rooms(blocks, {2, 39});
    for (int b = 8; b < blocks; ++b)
        rooms[b] = {2, 40};  // tail 3072 -> 5120: another tail set and length
    const Signal out = RunEngine(*fir, in, rooms);
    EXPECT_EQ(40, fir->AngleCode());
    EXPECT_EQ(10, fir->TailPartitions());
    ExpectMatchesReference(in, out, rooms, 5);
}

TEST_F(HeadphoneFirTest, SelectRoomMapsTypesAndAngleCodes)
{
    auto fir = std::make_unique<HeadphoneFir>();
    struct Case
    {
        int type, angle, room, loadedAngle, tailPartitions;
    };
    const Case cases[] = {
        {0, 40, 3, 40, 14}, {1, 40, 2, 40, 10}, {2, 39, 1, 39, 6},
        {7, 31, 2, 31, 12}, {0, 33, 3, 24, 14}, {2, -1, 1, 24, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " angle " << c.angle);
        EXPECT_EQ(1, fir->SelectRoom(c.type, c.angle));
        EXPECT_EQ(c.room, fir->RoomCode());
        EXPECT_EQ(c.loadedAngle, fir->AngleCode());
        EXPECT_EQ(c.tailPartitions, fir->TailPartitions());
    }
    EXPECT_EQ(0, fir->LoadRoom(4, 40));
    EXPECT_EQ(0, fir->LoadRoom(1, 33));
    EXPECT_EQ(1, fir->RoomCode());
}

TEST_F(HeadphoneFirTest, CrosstalkStageMixesTheEarsThroughDirectAndCrossFilters)
{
    CFlushToZeroScope ftz;
    const int blocks = 6;
    const Signal in = RandomSignal(2, blocks * N, 11u);
    const std::vector<std::pair<int, int>> rooms(blocks, {1, 29});
    auto plain = std::make_unique<HeadphoneFir>();
    auto speakers = std::make_unique<HeadphoneFir>();
    ASSERT_EQ(1, speakers->SetCrosstalkAngle(20));
    EXPECT_EQ(256, speakers->CrosstalkTaps());
    const Signal ears = RunEngine(*plain, in, rooms);  // delayed by 255
    const Signal out = RunEngine(*speakers, in, rooms);
    const float* direct = g_headphoneCrosstalk[3][0];
    const float* cross = g_headphoneCrosstalk[3][1];
    const int d = HeadphoneFir::kHeadphoneDelay;
    for (int t = 0; t + d < (int)ears[0].size(); t += 3) {
        double l = 0.0, r = 0.0;
        for (int k = 0; k < 256 && k <= t; ++k) {
            const double el = ears[0][t - k + d], er = ears[1][t - k + d];
            l += direct[k] * el + cross[k] * er;
            r += cross[k] * el + direct[k] * er;
        }
        ASSERT_NEAR(l, out[0][t], 1e-4) << t;
        ASSERT_NEAR(r, out[1][t], 1e-4) << t;
    }
    // Back to headphones: 1 tap and the plain delay.
    EXPECT_EQ(1, speakers->SetCrosstalkAngle(0));
    EXPECT_EQ(1, speakers->CrosstalkTaps());
}

TEST_F(HeadphoneFirTest, RefusedChannelCountsPassTheBlockUnchanged)
{
    auto fir = std::make_unique<HeadphoneFir>();
    for (int channels : {1, 3, 4, 5, 7}) {
        SCOPED_TRACE(channels);
        Signal in = RandomSignal(channels, N, 5u);
        std::vector<float> o0(N, 9.0f), o1(N, 9.0f);
        float* inputs[8] = {};
        for (int c = 0; c < channels; ++c)
            inputs[c] = in[c].data();
        float* outputs[2] = {o0.data(), o1.data()};
        fir->Process(outputs, 2, inputs, channels, N);
        EXPECT_EQ(in[0], o0);
        if (channels > 1) {
            EXPECT_EQ(in[1], o1);
        }
    }
    // The refused blocks left no trace: an impulse afterwards still gives the clean response.
    Signal in(2, std::vector<float>(2 * N, 0.0f));
    in[0][0] = 1.0f;
    const Signal out = RunEngine(*fir, in, std::vector<std::pair<int, int>>(2, {1, 29}));
    int head = 0, tail = 0, tailLength = 0;
    HeadphoneFir::ChooseTables(1, 29, &head, &tail, &tailLength);
    for (int t = 0; t < 255; ++t)
        ASSERT_EQ(0.0f, out[0][t]);
    for (int n = 0; n < 2 * N - 255; ++n)
        ASSERT_NEAR(2.0f * g_headphoneHeadSets[head][n], out[0][n + 255], 2e-6f);
}

}  // namespace
