// The HID-register units' level conversions, and the stream stages' effect on render blocks.
#include "driver/hidreg/AttenuationStage.h"
#include "driver/hidreg/ChannelSwapStage.h"
#include "driver/hidreg/HidLevelConversions.h"
#include "driver/host/testing/HostTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr LONG dB(double value)
{
    return static_cast<LONG>(value * 65536);
}

TEST(HidLevelConversionTest, Unit13Calibration)
{
    const struct
    {
        SHORT word;
        LONG level;
    } reads[] = {{0, 0},
                 {static_cast<SHORT>(0xFF00), -15872},
                 {kWordSilence, kLevelSilence},
                 {-9000, -7578 * 256},
                 {-9728, -9728 * 256}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.word);
        EXPECT_EQ(Unit13ToLevel(r.word), r.level);
    }
    const struct
    {
        LONG level;
        SHORT word;
    } writes[] = {{-15872, static_cast<SHORT>(0xFF00)},
                  {-10000, 0},
                  {-16000, static_cast<SHORT>(0xFF00)},
                  {0, 0},
                  {kLevelSilence, kWordSilence}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.level);
        EXPECT_EQ(Unit13ToWord(w.level), w.word);
    }
    LONG maximum = 1, minimum = 1, resolution = 1;
    Unit13Range(0, -9728, &maximum, &minimum, &resolution);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(minimum, -9728 * 256);
    EXPECT_EQ(resolution, 0x4000);
}

TEST(HidLevelConversionTest, AnalogAndRecordUnitsRoundTripAndSaturate)
{
    struct Case
    {
        const char* name;
        std::function<LONG(LONG)> read;   // over the Audio Class 1.0 value
        std::function<LONG(LONG)> write;  // to the Audio Class 1.0 value
        LONG device;
        LONG shown;
    };
    const Case cases[] = {
        {"unit 9 at -10 dB", Unit9FromClassLevel, Unit9ToClassLevel, dB(-10), dB(-15)},
        {"unit 9 at +1 dB", Unit9FromClassLevel, Unit9ToClassLevel, dB(1), dB(3)},
        {"unit 9 silence", Unit9FromClassLevel, Unit9ToClassLevel, kLevelSilence, kLevelSilence},
        {"unit 2 at -8 dB", Unit2FromClassLevel, Unit2ToClassLevel, dB(-8), dB(-3)},
        {"unit 2 at +2 dB", Unit2FromClassLevel, Unit2ToClassLevel, dB(2), dB(6)},
        {"unit 2 silence", Unit2FromClassLevel, Unit2ToClassLevel, kLevelSilence, kLevelSilence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(c.device), c.shown);
        EXPECT_EQ(c.write(c.shown), c.device);
    }
    // The shown range stays within 16 bits of 1/256 dB: a -128 dB device minimum does not turn into +64 dB.
    LONG maximum = 0, minimum = 0, resolution = 0;
    Unit9Range(0x7FFF, -0x8000, &maximum, &minimum, &resolution);
    EXPECT_EQ(maximum, 0x7FFF * 256);
    EXPECT_EQ(minimum, -0x8000 * 256);
    EXPECT_EQ(resolution, 0x18000);
    Unit9Range(0x0A0F, -0x1000, &maximum, &minimum, &resolution);
    EXPECT_EQ(maximum, 0x0A00 * 3 * 256);
    EXPECT_EQ(minimum, -0x1800 * 256);
    Unit2Range(0x7FFF, -0x8000, &maximum, &minimum, &resolution);
    EXPECT_EQ(maximum, 0x7FFF * 256);
    EXPECT_EQ(minimum, -0x3000 * 256);
}

class HidStageTest : public host::HostTest
{
protected:
    WAVEFORMATEXTENSIBLE Format(USHORT channels, USHORT subFormat)
    {
        WAVEFORMATEXTENSIBLE format = {};
        format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        format.Format.nChannels = channels;
        format.SubFormat.Data1 = subFormat;
        return format;
    }
};

TEST_F(HidStageTest, SwapExchangesSurroundPairsOfEightChannelPcmOnly)
{
    auto* stage = new (NonPagedPoolNx, kHidRegTag) CChannelSwapStage(nullptr);
    ASSERT_NE(stage, nullptr);
    stage->NonDelegatingAddRef();
    float buffers[8] = {};
    struct Case
    {
        const char* name;
        USHORT channels;
        USHORT subFormat;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"8-channel PCM", 8, WAVE_FORMAT_PCM, {0, 1, 2, 3, 6, 7, 4, 5}},
        {"6-channel PCM", 6, WAVE_FORMAT_PCM, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"8-channel float", 8, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PVOID channels[8];
        for (int i = 0; i < 8; ++i)
            channels[i] = &buffers[i];
        WAVEFORMATEXTENSIBLE format = Format(c.channels, c.subFormat);
        EXPECT_EQ(stage->Process(&format, channels, 1), STATUS_SUCCESS);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(channels[i], &buffers[c.order[i]]) << i;
    }
    stage->NonDelegatingRelease();
}

TEST_F(HidStageTest, AttenuationQuartersOrSilencesPcm)
{
    auto* stage = new (NonPagedPoolNx, kHidRegTag) CAttenuationStage(nullptr);
    ASSERT_NE(stage, nullptr);
    stage->NonDelegatingAddRef();
    const struct
    {
        HidAttenuationMode mode;
        USHORT subFormat;
        float expected;
    } cases[] = {{AttenuationPass, WAVE_FORMAT_PCM, 0.8f},
                 {AttenuationQuarter, WAVE_FORMAT_PCM, 0.2f},
                 {AttenuationSilence, WAVE_FORMAT_PCM, 0.0f},
                 {AttenuationSilence, 3, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        float left[4] = {0.8f, 0.8f, 0.8f, 0.8f};
        float right[4] = {0.8f, 0.8f, 0.8f, 0.8f};
        float* channels[2] = {left, right};
        WAVEFORMATEXTENSIBLE format = Format(2, c.subFormat);
        stage->SetMode(c.mode);
        EXPECT_EQ(stage->Process(&format, channels, 4), STATUS_SUCCESS);
        EXPECT_FLOAT_EQ(left[3], c.expected);
        EXPECT_FLOAT_EQ(right[0], c.expected);
    }
    stage->NonDelegatingRelease();
}

}  // namespace
