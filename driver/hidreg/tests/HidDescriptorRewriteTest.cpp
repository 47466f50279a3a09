// The configuration rewrite over setting sets, against the expected bytes of the simulated headset's descriptor.
#include "driver/hidreg/HidDescriptorRewrite.h"
#include "driver/host/usb/HidRegFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using host::UsbBytes;

// A piece of the expected descriptor: bytes of the source (offset, length) or literal bytes.
struct Segment
{
    ULONG offset;
    ULONG length;
    UsbBytes bytes;
};
Segment From(ULONG offset, ULONG length)
{
    return {offset, length, {}};
}
Segment Bytes(UsbBytes bytes)
{
    return {0, 0, std::move(bytes)};
}

UsbBytes Expected(const UsbBytes& source, const std::vector<Segment>& segments, USHORT controlTotal)
{
    UsbBytes out(source.begin(), source.begin() + 28);
    for (const Segment& s : segments) {
        if (s.bytes.empty())
            out.insert(out.end(), source.begin() + s.offset, source.begin() + s.offset + s.length);
        else
            out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    }
    out[2] = static_cast<UCHAR>(out.size());
    out[3] = static_cast<UCHAR>(out.size() >> 8);
    out[23] = static_cast<UCHAR>(controlTotal);
    out[24] = static_cast<UCHAR>(controlTotal >> 8);
    return out;
}

// The render settings 1-4 and the capture interface as reported; the last setting at 96 kHz.
std::vector<Segment> Streaming(const UsbBytes& source, bool eightChannels, bool capture)
{
    std::vector<Segment> s = {From(218, 9)};
    if (eightChannels)
        s.push_back(From(227, 46));
    s.push_back(From(273, 46 * 3));
    UsbBytes last(source.begin() + 411, source.begin() + 454);
    last[24] = 0x00;
    last[25] = 0x77;
    last[26] = 0x01;
    s.push_back(Bytes(last));
    if (capture)
        s.push_back(From(454, 55));
    return s;
}

std::vector<Segment> Join(std::vector<Segment> a, const std::vector<Segment>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The mixer rebuilt with inputs 1, 9, 11 and 8 output channels.
const UsbBytes kMixerThreeInputs = {0x19, 0x24, 0x04, 0x0C, 3, 1, 9, 11, 8, 0x3F, 0x06, 0, 0,
                                    0,    0,    0,    0,    0, 0, 0, 0,  0, 0,    0,    0};

UsbBytes Patched(const UsbBytes& source, ULONG offset, ULONG length, std::vector<std::pair<ULONG, UCHAR>> changes)
{
    UsbBytes piece(source.begin() + offset, source.begin() + offset + length);
    for (auto [at, value] : changes)
        piece[at] = value;
    return piece;
}

TEST(HidDescriptorRewriteTest, FlagSetsGiveTheExpectedDescriptor)
{
    const UsbBytes source = host::MakeHidRegConfiguration();
    ASSERT_EQ(source.size(), 534u);
    struct Case
    {
        const char* name;
        std::function<void(HidSettingFlags&)> set;
        std::vector<Segment> expected;
        USHORT controlTotal;
        size_t total;  // 0: not checked
    };
    const Case cases[] = {
        {"defaults: stereo mix and its record unit hidden",
         [](HidSettingFlags&) {},
         Join({From(28, 44), Bytes(kMixerThreeInputs), From(97, 25), From(135, 9),
               Bytes({9, 0x24, 0x05, 0x11, 3, 8, 15, 16, 0}), From(154, 44), From(208, 10)},
              Streaming(source, true, true)),
         176, 485},
        {"microphone and line-in off: no mixer, selector, analog paths",
         [](HidSettingFlags& f) {
             f.Set(DisableMicInTerminal);
             f.Set(DisableLineInTerminal);
         },
         Join({From(28, 12), Bytes(Patched(source, 97, 16, {{4, 1}})), From(113, 9),
               Bytes(Patched(source, 135, 9, {{7, 16}})), From(186, 12), From(208, 10)},
              Streaming(source, true, true)),
         78, 0},
        {"all inputs off: no capture path at all",
         [](HidSettingFlags& f) {
             f.Set(DisableMicInTerminal);
             f.Set(DisableLineInTerminal);
             f.Set(DisableSpdifInTerminal);
         },
         Join({From(28, 12), Bytes(Patched(source, 97, 16, {{4, 1}})), From(113, 9)}, Streaming(source, true, false)),
         47, 0},
        {"8 channels off: 6-channel terminal, mixer and master unit",
         [](HidSettingFlags& f) { f.Set(Disable8ChOutSupported); },
         Join({Bytes(Patched(source, 28, 12, {{7, 6}, {8, 0x3F}, {9, 0x00}})), From(40, 32),
               Bytes({21, 0x24, 0x04, 0x0C, 3, 1, 9, 11, 6, 0x3F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
               Bytes(Patched(source, 97, 14, {{0, 14}, {13, 0}})), From(113, 9), From(135, 9),
               Bytes({9, 0x24, 0x05, 0x11, 3, 8, 15, 16, 0}), From(154, 44), From(208, 10)},
              Streaming(source, false, true)),
         170, 0},
        {"stereo mix the only record source",
         [](HidSettingFlags& f) {
             f.Set(DisableStereoMixRecUnit, false);
             f.Set(DisableMicInRecUnit);
             f.Set(DisableLineInRecUnit);
             f.Set(DisableSpdifInTerminal);
         },
         Join({From(28, 24), From(62, 10), Bytes(kMixerThreeInputs), From(97, 38),
               Bytes(Patched(source, 135, 9, {{7, 2}})), From(154, 12), From(176, 10), From(198, 10)},
              Streaming(source, true, true)),
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidSettingFlags flags = DefaultHidSettings();
        c.set(flags);
        ApplyHidSettingImplications(flags);
        UsbBytes out(4096, 0xEE);
        ULONG written = 0;
        ASSERT_EQ(RewriteHidConfiguration(source.data(), static_cast<ULONG>(source.size()), flags, out.data(),
                                          static_cast<ULONG>(out.size()), &written),
                  STATUS_SUCCESS);
        out.resize(written);
        const UsbBytes expected = Expected(source, c.expected, static_cast<USHORT>(out[23] | out[24] << 8));
        EXPECT_EQ(out, expected);
        if (c.controlTotal) {
            EXPECT_EQ(out[23] | out[24] << 8, c.controlTotal);
        }
        EXPECT_EQ(out[2] | out[3] << 8, static_cast<int>(written));
        if (c.total) {
            EXPECT_EQ(written, c.total);
        }
    }
}

TEST(HidDescriptorRewriteTest, RefusesBothSurroundLayoutsOffAndOtherLayouts)
{
    const UsbBytes source = host::MakeHidRegConfiguration();
    HidSettingFlags flags = DefaultHidSettings();
    flags.Set(Disable6ChOutSupported);
    flags.Set(Disable8ChOutSupported);
    UsbBytes out(4096, 0xEE);
    ULONG written = 7;
    EXPECT_EQ(
        RewriteHidConfiguration(source.data(), static_cast<ULONG>(source.size()), flags, out.data(), 4096, &written),
        STATUS_UNSUCCESSFUL);
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(out, UsbBytes(4096, 0xEE));

    UsbBytes shifted = source;
    shifted.insert(shifted.begin() + 40, {0x03, 0x24, 0x00});  // one more descriptor moves every piece after it
    UsbBytes zeroLength = source;
    zeroLength[122] = 0;
    const struct
    {
        const char* name;
        UsbBytes bytes;
        ULONG length;
    } others[] = {
        {"shifted layout", shifted, static_cast<ULONG>(shifted.size())},
        {"zero-length piece", zeroLength, static_cast<ULONG>(zeroLength.size())},
        {"truncated before the capture interface", source, 508},
        {"plain descriptor", UsbBytes(source.begin(), source.begin() + 28), 28},
    };
    const HidSettingFlags defaults = DefaultHidSettings();
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_FALSE(IsHidSourceLayout(other.bytes.data(), other.length));
        EXPECT_EQ(RewriteHidConfiguration(other.bytes.data(), other.length, defaults, out.data(), 4096, &written),
                  STATUS_INVALID_PARAMETER);
    }
    EXPECT_TRUE(IsHidSourceLayout(source.data(), static_cast<ULONG>(source.size())));
}

}  // namespace
