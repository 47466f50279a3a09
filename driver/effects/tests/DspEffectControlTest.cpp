// The surround and headphone controls' block routine: both paths every block, the output choice, the 4 ms
// cross-fade against its formula, the headphone value block and settings, and two controls on one path.
#include "driver/effects/UpDownMix.h"
#include "driver/effects/tests/DspTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace dsptest;

// The surround control's two paths worked out beside it from the same input.
class SurroundReference
{
public:
    SurroundReference() : m_network(static_cast<CSurroundNetwork*>(std::calloc(1, sizeof(CSurroundNetwork))))
    {
        m_network->Init();
        for (CDspLimiter* limiter : {&m_effectLimiter, &m_bypassLimiter}) {
            limiter->Allocate();
            limiter->SetMode(0);
            limiter->SetThreshold(1.0f);
        }
        m_effectLimiter.SetMaxGain(2.8183f);
        m_bypassLimiter.SetMaxGain(1.0f);
        bypass.assign(8, std::vector<float>(512));
        effect.assign(8, std::vector<float>(512));
    }
    ~SurroundReference()
    {
        m_effectLimiter.Free();
        m_bypassLimiter.Free();
        std::free(m_network);
    }
    void SetFormat(WAVEFORMATEXTENSIBLE& format)
    {
        m_network->SetFormat(format.Format.nSamplesPerSec, format.Format.nChannels - 1u);
        m_effectLimiter.SetFormat(&format);
        m_bypassLimiter.SetFormat(&format);
        m_channels = format.Format.nChannels;
    }
    void Run(const Block& input, ULONG frames)
    {
        float* b[8];
        float* e[8];
        for (ULONG c = 0; c < 8; ++c) {
            b[c] = bypass[c].data();
            e[c] = effect[c].data();
            for (ULONG i = 0; c < m_channels && i < frames; ++i)
                bypass[c][i] = effect[c][i] = input.planes[c][i] + 1e-12f;
        }
        CUpDownMix(b, static_cast<int>(m_channels), 2, static_cast<int>(frames), true);
        Quieten(b, frames);
        m_bypassLimiter.Process(b, frames);
        m_network->Process(e, e, frames);
        Quieten(e, frames);
        m_effectLimiter.Process(e, frames);
    }
    std::vector<std::vector<float>> bypass, effect;

private:
    void Quieten(float* const* table, ULONG frames)
    {
        for (ULONG c = 2; c < m_channels; ++c)
            for (ULONG i = 0; i < frames; ++i)
                table[c][i] = 1e-12f;
    }
    CSurroundNetwork* m_network;
    CDspLimiter m_effectLimiter, m_bypassLimiter;
    ULONG m_channels = 0;
};

enum class Fade
{
    None,
    ToEffect,
    ToBypass
};

// Channel c of the output by the cross-fade formula over copies of both paths.
float Expected(Fade fade, bool effectTable, const SurroundReference& r, ULONG c, ULONG i, ULONG rate)
{
    const ULONG a = rate / 1000;
    const float length = static_cast<float>(2 * a);
    const float divisor = static_cast<float>(2 * a) - 1.0f;
    const float f = static_cast<float>(i);
    const float out = effectTable ? r.effect[c][i] : r.bypass[c][i];
    const float bypass = r.bypass[c][i];
    if (fade == Fade::None || c >= 2)
        return out;
    if (fade == Fade::ToEffect)
        return i < 2 * a ? bypass * (1.0f - f / divisor) : i < 4 * a ? out * ((f - length) / divisor) : out;
    return i < 2 * a ? out * (1.0f - f / divisor) : i < 4 * a ? bypass * ((f - length) / divisor) : bypass;
}

class DspEffectControlTest : public DspFixture
{};

TEST_F(DspEffectControlTest, SurroundSwitchesCrossFadeByTheFormulaOverBothPaths)
{
    const struct Case
    {
        const char* name;
        USHORT channels;
        ULONG rate;
        UCHAR to;
        ULONG frames;
        Fade fade;
        bool effectTable;  // the table the switched block comes from
    } cases[] = {
        {"8 channels on", 8, 48000, 1, 512, Fade::ToEffect, true},
        {"8 channels off: the effect fades out, the bypass in", 8, 48000, 0, 512, Fade::ToBypass, true},
        {"4 channels off: the bypass dips at 2a", 4, 48000, 0, 512, Fade::ToBypass, false},
        {"44.1 kHz: halves of 88 frames", 8, 44100, 1, 512, Fade::ToEffect, true},
        {"a block of 100 frames ends the fade", 8, 48000, 1, 100, Fade::ToEffect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        unit = CFakeUnit();
        auto* control = Make<CDspSurroundControl>(kSurroundSelector);
        SurroundReference reference;
        WAVEFORMATEXTENSIBLE format = PcmFormat(c.channels, c.rate);
        control->SetFormat(&format);
        reference.SetFormat(format);
        Block block;
        auto run = [&](ULONG frames) {
            block.Fill(frames);
            reference.Run(block, frames);
            control->Process(&format, block.pointers, frames);
        };
        // Start from the other side, faded through.
        control->SetValue(c.to ? 0 : 1);
        run(512);
        run(512);
        control->SetValue(c.to);
        run(c.frames);
        for (ULONG ch = 0; ch < c.channels; ++ch)
            for (ULONG i = 0; i < c.frames; ++i)
                ASSERT_FLOAT_EQ(block.planes[ch][i], Expected(c.fade, c.effectTable, reference, ch, i, c.rate))
                    << "channel " << ch << " frame " << i;
        // The next block carries no fade, and the output follows the new value.
        run(512);
        for (ULONG ch = 0; ch < c.channels; ++ch)
            for (ULONG i = 0; i < 512; ++i)
                ASSERT_FLOAT_EQ(block.planes[ch][i], Expected(Fade::None, c.to != 0, reference, ch, i, c.rate))
                    << "next block, channel " << ch << " frame " << i;
    }
}

TEST_F(DspEffectControlTest, StereoBlocksPassWithTheSurroundOffsetOnlyAndNoneOnTheHeadphonePath)
{
    WAVEFORMATEXTENSIBLE format = PcmFormat(2, 48000);
    auto* surround = Make<CDspSurroundControl>(kSurroundSelector, 5);
    auto* headphone = Make<CDspHeadphoneControl>(kHeadphoneSelector, 6);
    for (CDspEffectControl* control : std::initializer_list<CDspEffectControl*>{surround, headphone}) {
        control->SetFormat(&format);
        control->SetValue(1);
        Block block;
        block.Fill(512);
        const Block input = block;
        control->Process(&format, block.pointers, 512);
        const float offset = control == surround ? 1e-12f : 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(block.planes[ch][i], input.planes[ch][i] + offset);
        EXPECT_EQ(control->Enabled(), 1u);
        EXPECT_EQ(control->FadeState(), static_cast<ULONG>(FadeIdle));
    }
}

TEST_F(DspEffectControlTest, HeadphoneValueBlockReachesTheVirtualiserAndTheSettings)
{
    const ULONG kNone = 0xFFFFFFFF;
    const struct Case
    {
        const char* name;
        ULONG first, count;
        std::vector<ULONG> values;
        NTSTATUS status;
        ULONG room, variant;     // afterwards
        ULONG stored0, stored1;  // the settings, kNone for none
    } cases[] = {
        {"room 2 and the variant", 0, 2, {2, 1}, STATUS_SUCCESS, 2, 1, 2, 1},
        {"an unchanged variant is stored again", 1, 1, {0}, STATUS_SUCCESS, 1, 0, kNone, 0},
        {"a room above 2 changes nothing", 0, 2, {3, 1}, STATUS_INVALID_PARAMETER, 1, 0, kNone, kNone},
        {"an index that wraps", 0xFFFFFFFF, 2, {1, 1}, STATUS_INVALID_PARAMETER, 1, 0, kNone, kNone},
        {"no values", 0, 0, {1}, STATUS_INVALID_PARAMETER, 1, 0, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        auto* control = Make<CDspHeadphoneControl>(kHeadphoneSelector);
        std::vector<ULONG> values = c.values;
        EXPECT_EQ(control->SetValues(c.first, c.count, values.data()), c.status);
        ULONG now[2] = {9, 9};
        ASSERT_EQ(control->GetValues(0, 2, now), STATUS_SUCCESS);
        EXPECT_EQ(now[0], c.room);
        EXPECT_EQ(now[1], c.variant);
        CHeadphoneEffect* effect = control->Effect();
        EXPECT_EQ(effect->HeadphoneRoom(), c.room);
        EXPECT_EQ(effect->HeadphoneVariant(), c.variant);
        // Room value 0, 1, 2 is room code 3, 2, 1; the angle code is 39 or 40 by the variant.
        EXPECT_EQ(effect->Virtualiser()->Fir().RoomCode(), 3 - static_cast<int>(c.room));
        EXPECT_EQ(effect->Virtualiser()->Fir().AngleCode(), c.variant ? 40 : 39);
        auto stored = [&](const char16_t* suffix) {
            const std::vector<UCHAR> bytes = Setting(ValueName(5, suffix));
            ULONG value = kNone;
            if (bytes.size() == 4)
                std::memcpy(&value, bytes.data(), 4);
            return bytes.empty() ? kNone : value;
        };
        EXPECT_EQ(stored(u"0"), c.stored0);
        EXPECT_EQ(stored(u"1"), c.stored1);
    }
    auto* control = made.back();
    ULONG out[3] = {};
    EXPECT_EQ(control->GetValues(1, 2, out), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(control->GetValues(0xFFFFFFFF, 2, out), STATUS_INVALID_PARAMETER);
}

TEST_F(DspEffectControlTest, HeadphoneInitTakesOnlyPersistedValuesItCouldHaveStored)
{
    const struct
    {
        const char* name;
        std::vector<UCHAR> room, variant;
        ULONG expectedRoom, expectedVariant;
    } cases[] = {
        {"nothing stored", {}, {}, 1, 0},
        {"room 0 and the variant", {0, 0, 0, 0}, {1, 0, 0, 0}, 0, 1},
        {"a room above 2", {3, 0, 0, 0}, {}, 1, 0},
        {"values of one byte", {2}, {1}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        if (!c.room.empty())
            host::WriteRegistryValue(uactest::kSettings, ValueName(5, u"0"), REG_BINARY, c.room.data(),
                                     static_cast<ULONG>(c.room.size()));
        if (!c.variant.empty())
            host::WriteRegistryValue(uactest::kSettings, ValueName(5, u"1"), REG_BINARY, c.variant.data(),
                                     static_cast<ULONG>(c.variant.size()));
        auto* control = Make<CDspHeadphoneControl>(kHeadphoneSelector);
        ULONG now[2] = {};
        control->GetValues(0, 2, now);
        EXPECT_EQ(now[0], c.expectedRoom);
        EXPECT_EQ(now[1], c.expectedVariant);
        CHeadphoneEffect* effect = control->Effect();
        EXPECT_EQ(effect->HeadphoneRoom(), c.expectedRoom);
        EXPECT_EQ(effect->Virtualiser()->Fir().AngleCode(), c.expectedVariant ? 40 : 39);
        EXPECT_EQ(effect->CrosstalkAngle(), 5);
        EXPECT_EQ(effect->Mode(), 0u);
    }
    // The limiters take the stream in 32-bit float.
    auto* control = made.back();
    WAVEFORMATEXTENSIBLE format = PcmFormat(8, 48000, 24);
    control->SetFormat(&format);
    const WAVEFORMATEXTENSIBLE& limiter = static_cast<CDspHeadphoneControl*>(control)->LimiterFormat();
    EXPECT_EQ(limiter.Format.wBitsPerSample, 32);
    EXPECT_EQ(limiter.Format.nBlockAlign, 32);
    EXPECT_EQ(limiter.Format.nAvgBytesPerSec, 48000u * 32);
    EXPECT_TRUE(IsEqualGUID(limiter.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT));
}

TEST(HeadphoneEffectTables, AngleCodesAndCrosstalkTypes)
{
    const struct
    {
        ULONG variant;
        LONG code, expected;
    } angles[] = {{0, 0, 24}, {1, 25, 25}, {0, 1, 29},  {1, 30, 30}, {0, 35, 34}, {1, 2, 35},
                  {0, 3, 39}, {1, 40, 40}, {0, 31, 31}, {1, 31, 31}, {0, 4, -1},  {1, 41, -1}};
    for (const auto& a : angles)
        EXPECT_EQ(MapAngleCode(a.variant, a.code), a.expected) << a.variant << " " << a.code;
    const LONG degrees[][2] = {{0, 5}, {1, 10}, {2, 15}, {3, 20}, {4, 30}, {5, 5}, {-1, -1}, {45, 45}};
    for (const auto& d : degrees)
        EXPECT_EQ(CrosstalkDegrees(d[0]), d[1]) << d[0];
}

// ---- two controls on one path ----

class DspChainTest : public DspFixture
{
protected:
    void SetUp() override
    {
        DspFixture::SetUp();
        surround = Make<CDspSurroundControl>(kSurroundSelector, 5);
        headphone = Make<CDspHeadphoneControl>(kHeadphoneSelector, 6);
        surround->SetNext(headphone);
        format = PcmFormat(8, 48000);
        surround->SetFormat(&format);
        headphone->SetFormat(&format);
    }
    // Blocks of a steady centre channel (everything else silent) through both, in the engine's order; the
    // last block as it left the surround control and as it left the headphone control.
    void Run(int blocks)
    {
        for (int b = 0; b < blocks; ++b) {
            for (int c = 0; c < 8; ++c)
                std::fill(block.planes[c].begin(), block.planes[c].end(), c == 2 ? 0.2f : 0.0f);
            surround->Process(&format, block.pointers, 512);
            afterSurround = block.planes;
            headphone->Process(&format, block.pointers, 512);
        }
    }
    CDspSurroundControl* surround = nullptr;
    CDspHeadphoneControl* headphone = nullptr;
    WAVEFORMATEXTENSIBLE format = {};
    Block block;
    std::vector<std::vector<float>> afterSurround;
};

TEST_F(DspChainTest, AStereoResultQuietensTheSurroundChannelsAndAnOffControlHandsOnToALaterEffect)
{
    // Both off: one fold (the centre once, not twice), the surround channels quiet after the first control.
    float frame[8] = {0, 0, 0.2f, 0, 0, 0, 0, 0};
    float* planes[8];
    for (int c = 0; c < 8; ++c)
        planes[c] = &frame[c];
    CUpDownMix(planes, 8, 2, 1, true);
    Run(4);
    EXPECT_NEAR(block.planes[0][511], frame[0], 1e-6f);
    EXPECT_NEAR(block.planes[1][511], frame[1], 1e-6f);
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ(afterSurround[c][511], 1e-12f) << c;

    // Surround off, headphone on: the virtualiser is handed every channel.
    headphone->SetValue(1);
    Run(4);
    EXPECT_NEAR(afterSurround[2][511], 0.2f, 1e-6f);
    EXPECT_NEAR(afterSurround[0][511], 1e-12f, 1e-9f);
    EXPECT_EQ(headphone->Enabled(), 1u);
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ(block.planes[c][511], 1e-12f) << c;

    // Both on: the network's stereo, the surround channels quiet before the virtualiser.
    surround->SetValue(1);
    Run(4);
    for (int c = 2; c < 8; ++c)
        EXPECT_LT(std::fabs(afterSurround[c][511]), 1e-11f) << c;
    EXPECT_GT(std::fabs(afterSurround[0][511]), 1e-3f);

    // Surround on, headphone off: the headphone control folds the stereo result once more, unchanged.
    headphone->SetValue(0);
    Run(4);
    for (int i = 256; i < 512; ++i)
        ASSERT_NEAR(block.planes[0][i], afterSurround[0][i - 256], 1e-6f) << i;
}

}  // namespace
