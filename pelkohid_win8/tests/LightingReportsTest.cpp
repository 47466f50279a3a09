// Lighting report sequences: the preview modes of the settings page and a profile's lighting.
#include "pelkohid_win8/LightingReports.h"
#include "pelkohid_win8/tests/ReportHex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each report of the sequence as the stand-in logs it.
std::vector<std::string> Hex(const LightingSequence& sequence)
{
    std::vector<std::string> lines;
    for (const LightingStep& step : sequence)
        lines.push_back(HexBytes(step.report));
    return lines;
}

// The colour reports of a sequence (code 04).
std::vector<LightingStep> ColourReports(const LightingSequence& sequence)
{
    std::vector<LightingStep> reports;
    for (const LightingStep& step : sequence) {
        if (step.report[0] == 0xFF && step.report[1] == 0x04)
            reports.push_back(step);
    }
    return reports;
}

LightingColour Entry(const LightingSequence& sequence, int index)
{
    const LightingReport report = ColourReports(sequence).at(index / 4).report;
    const int e = index % 4;
    return {report[4 + e * 3], report[5 + e * 3], report[6 + e * 3]};
}

// Begin report first, the effect second, the end report last.
void ExpectFrame(const LightingSequence& sequence, const char* effect)
{
    ASSERT_GE(sequence.size(), 3u);
    EXPECT_EQ("FF 02", HexBytes(sequence.front().report));
    EXPECT_EQ(effect, HexBytes(sequence[1].report));
    EXPECT_EQ("FF 01", HexBytes(sequence.back().report));
}

// Entry index of the sequence's colour table.
void ExpectEntry(LightingColour expected, const LightingSequence& sequence, int index)
{
    SCOPED_TRACE(testing::Message() << "entry " << index);
    const LightingColour actual = Entry(sequence, index);
    EXPECT_EQ(expected.red, actual.red);
    EXPECT_EQ(expected.green, actual.green);
    EXPECT_EQ(expected.blue, actual.blue);
}

TEST(LightingReportsTest, StaticPreview)
{
    const LightingSequence sequence = PreviewLighting(1, 0x336699);
    EXPECT_EQ((std::vector<std::string>{"FF 02", "FF 03 00 01", "FF 04 00 00 99 66 33", "FF 01"}), Hex(sequence));
    for (const LightingStep& step : sequence)
        EXPECT_EQ(LIGHTING_PAUSE_MS, step.pauseMs);
    EXPECT_EQ((std::vector<std::string>{"FF 02", "FF 03 00 01", "FF 04", "FF 01"}), Hex(PreviewLighting(5, 0xFFFFFF)));
}

TEST(LightingReportsTest, BreathingPreviews)
{
    struct Case
    {
        int mode;
        const char* effect;
        DWORD colourPauseMs;
    };
    const Case cases[] = {
        {2, "FF 03 02 80 00 0A", 50},
        {3, "FF 03 02 80 00 1E", 50},
        {4, "FF 03 03 80", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const LightingSequence sequence = PreviewLighting(c.mode, 0x0000FF);
        const std::vector<std::string> lines = Hex(sequence);
        ASSERT_EQ(36u, lines.size());
        ExpectFrame(sequence, c.effect);
        EXPECT_EQ("FF 04 00 00 FE 00 00 FC 00 00 FA 00 00 F8", lines[2]);
        EXPECT_EQ("FF 04 7C 00 06 00 00 04 00 00 02", lines[33]);
        EXPECT_EQ("", lines[34]);  // a report of 16 zero bytes
        for (size_t i = 0; i < sequence.size(); ++i)
            EXPECT_EQ(i >= 2 && i < 34 ? c.colourPauseMs : LIGHTING_PAUSE_MS, sequence[i].pauseMs) << i;
    }
}

TEST(LightingReportsTest, CyclePreviews)
{
    struct Case
    {
        int mode;
        const char* effect;
        size_t colourReports;
    };
    const Case cases[] = {
        {6, "FF 03 01 78 00 32", 30},
        {7, "FF 03 01 78 00 7D", 30},
        {8, "FF 03 01 70 00 86", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const LightingSequence sequence = PreviewLighting(c.mode, 0);
        ASSERT_EQ(c.colourReports + 3, sequence.size());
        ExpectFrame(sequence, c.effect);
        const auto colours = ColourReports(sequence);
        ASSERT_EQ(c.colourReports, colours.size());
        for (size_t n = 0; n < colours.size(); ++n)
            EXPECT_EQ(n * 4, colours[n].report[2]);
    }
    // Mode 6: 60 steps from (255, 241, 0) down to (255, 120, 0) and back; green steps by -2.0166.
    const LightingSequence amber = PreviewLighting(6, 0);
    ExpectEntry({255, 241, 0}, amber, 0);
    ExpectEntry({255, 239, 0}, amber, 1);
    ExpectEntry({255, 123, 0}, amber, 59);
    ExpectEntry({255, 120, 0}, amber, 60);
    ExpectEntry({255, 122, 0}, amber, 61);
    // Mode 7: red fades out in 12, then yellow fades in from black.
    const LightingSequence pulse = PreviewLighting(7, 0);
    ExpectEntry({255, 0, 0}, pulse, 0);
    ExpectEntry({234, 0, 0}, pulse, 1);
    ExpectEntry({0, 0, 0}, pulse, 12);
    ExpectEntry({21, 20, 0}, pulse, 13);
    ExpectEntry({140, 0, 140}, pulse, 96);
    ExpectEntry({233, 0, 0}, pulse, 119);
    // Mode 8: red towards orange in 16 steps, the last colour back to red.
    const LightingSequence spectrum = PreviewLighting(8, 0);
    ExpectEntry({255, 7, 0}, spectrum, 1);
    ExpectEntry({255, 120, 0}, spectrum, 16);
    ExpectEntry({247, 0, 9}, spectrum, 111);

    EXPECT_TRUE(PreviewLighting(0, 0xFF).empty());
    EXPECT_TRUE(PreviewLighting(9, 0xFF).empty());
}

_ProfileInfo Profile(int mode, int speed)
{
    _ProfileInfo p = {};
    p.LedState1 = mode;
    p.LedSpeed = speed;
    p.LedColor = 0x102030;
    const int b[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const int two[2] = {0x000000, 0x4000FF};
    const int five[5] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0xFFFFFF};
    const int seven[7] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0xFFFFFF, 0x00FFFF, 0xFF00FF};
    std::copy(std::begin(b), std::end(b), p.LedBColor);
    std::copy(std::begin(two), std::end(two), p.Led2Color);
    std::copy(std::begin(five), std::end(five), p.Led5Color);
    std::copy(std::begin(seven), std::end(seven), p.Led7Color);
    return p;
}

TEST(LightingReportsTest, ProfileLightingByMode)
{
    struct Case
    {
        int mode;
        int speed;
        const char* effect;  // null: static or nothing
    };
    const Case cases[] = {
        {2, 10, "FF 03 01 80 00 1F"}, {2, 1, "FF 03 01 80 00 65"},
        {4, 5, "FF 03 01 80 00 36"},  {5, 3, "FF 03 01 7D 00 60"},
        {6, 7, "FF 03 01 7E 00 4F"},  {6, 0, "FF 03 01 7E 00 7E"},  // below the table: the slowest speed
        {4, 12, "FF 03 01 80 00 0F"},                               // above it: the fastest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " speed " << c.speed);
        const LightingSequence sequence = ProfileLighting(Profile(c.mode, c.speed));
        ASSERT_EQ(35u, sequence.size());
        ExpectFrame(sequence, c.effect);
        EXPECT_EQ(32u, ColourReports(sequence).size());
    }
    EXPECT_EQ((std::vector<std::string>{"FF 02", "FF 03 00 01", "FF 04 00 00 30 20 10", "FF 01"}),
              Hex(ProfileLighting(Profile(1, 5))));
    EXPECT_EQ((std::vector<std::string>{"FF 02", "FF 03 00 01", "FF 04", "FF 01"}),
              Hex(ProfileLighting(Profile(3, 5))));
    for (int mode : {0, 7, 8, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(ProfileLighting(Profile(mode, 5)).empty());
    }
}

TEST(LightingReportsTest, ProfileFadeTables)
{
    // Mode 2: keyframe 1 (red) towards grey in 16 steps, then grey towards keyframe 2.
    const LightingSequence keyframes = ProfileLighting(Profile(2, 5));
    ExpectEntry({255, 0, 0}, keyframes, 0);
    ExpectEntry({241, 1, 1}, keyframes, 1);
    ExpectEntry({30, 30, 30}, keyframes, 16);
    ExpectEntry({240, 2, 2}, keyframes, 127);
    // Mode 4: 64 steps there and back.
    const LightingSequence two = ProfileLighting(Profile(4, 5));
    ExpectEntry({0, 0, 0}, two, 0);
    ExpectEntry({3, 0, 1}, two, 1);
    ExpectEntry({255, 0, 64}, two, 64);
    // Mode 5: integer fades of 25 steps; entries 125 to 127 stay black.
    const LightingSequence five = ProfileLighting(Profile(5, 5));
    ExpectEntry({255, 0, 0}, five, 0);
    ExpectEntry({244, 10, 0}, five, 1);
    ExpectEntry({10, 10, 10}, five, 76);
    ExpectEntry({254, 244, 244}, five, 101);
    ExpectEntry({254, 10, 10}, five, 124);
    for (int i = 125; i < 128; ++i)
        ExpectEntry({0, 0, 0}, five, i);
    // Mode 6: scaled integer fades of 18 steps; entries 126 and 127 stay black.
    const LightingSequence seven = ProfileLighting(Profile(6, 5));
    ExpectEntry({240, 14, 0}, seven, 1);
    ExpectEntry({255, 0, 255}, seven, 108);
    ExpectEntry({254, 0, 240}, seven, 109);
    ExpectEntry({0, 0, 0}, seven, 126);
    ExpectEntry({0, 0, 0}, seven, 127);
}

}  // namespace
