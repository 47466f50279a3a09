// The variant units' level words: the Parts' fixed points, round trips over each unit's grid, silence both ways.
#include "driver/variants/VariantLevelRules.h"

#include <gtest/gtest.h>

namespace {

constexpr LONG dB(double value)
{
    return static_cast<LONG>(value * 65536);
}
constexpr LONG kSilence = static_cast<LONG>(0x80000000);
constexpr SHORT kWordSilence = static_cast<SHORT>(0x8000);

struct Unit
{
    const char* name;
    bool variantB;
    UCHAR id;
};
const Unit kUnits[] = {{"A 9", false, 9},   {"A 10", false, 10}, {"A 12", false, 12}, {"A 13", false, 13},
                       {"A 14", false, 14}, {"B 9", true, 9},    {"B 10", true, 10},  {"B 13", true, 13}};

TEST(VariantLevelRulesTest, FixedPoints)
{
    const struct
    {
        bool variantB;
        UCHAR id;
        SHORT word;
        LONG level;    // what the word reads as
        LONG written;  // written, gives word
    } rows[] = {
        {false, 9, static_cast<SHORT>(0xFF00), -49152, -49152},
        {false, 9, -9472, -9472 * 256, dB(-33)},
        {false, 13, static_cast<SHORT>(0xFC00), 0, 0},
        {false, 13, 0x0B00, 0x168000, 0x168000},
        {false, 13, static_cast<SHORT>(0xE400), dB(-36), dB(-36)},
        {false, 10, -23 * 256, dB(-6), dB(-6)},
        {false, 10, 3 * 256, dB(33), dB(33)},
        {true, 9, -1936, dB(-10), dB(-10)},
        {true, 9, -16, 0, 0},
        {true, 13, 3456, 0, 0},
        {true, 13, 0, dB(-13.5), dB(-13.5)},
        {true, 10, 0x0180, 0x18000, 0x18000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.variantB ? "B " : "A ") << int(r.id) << " word " << r.word);
        const VariantLevelRule* rule = FindVariantLevelRule(r.variantB, r.id);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(VariantWordToLevel(*rule, r.word), r.level);
        EXPECT_EQ(VariantLevelToWord(*rule, r.written), r.word);
    }
    // Between rows 0 and 1 unit 9 of variant A snaps to row 1; the device's -96 dB reads low, not as +118 dB.
    EXPECT_EQ(VariantLevelToWord(*FindVariantLevelRule(false, 9), -40000), static_cast<SHORT>(0xFF00));
    EXPECT_EQ(VariantWordToLevel(*FindVariantLevelRule(false, 13), -96 * 256), -32768 * 256);
    // Unit 13 of variant B at its odd maximum, and far beyond it: clamped, never wrapped.
    const VariantLevelRule& b13 = *FindVariantLevelRule(true, 13);
    EXPECT_EQ(b13.range.maximum, 0x00090001);
    EXPECT_EQ(VariantLevelToWord(b13, 0x00090001), 5760);
    EXPECT_EQ(VariantLevelToWord(b13, dB(-100)), 0);
    EXPECT_EQ(VariantLevelToWord(b13, 0x7FFFFFFF), 5760);
    EXPECT_EQ(FindVariantLevelRule(true, 11), nullptr);
    EXPECT_EQ(FindVariantLevelRule(false, 15), nullptr);
}

TEST(VariantLevelRulesTest, RoundTripsOverTheRangeAndSilence)
{
    for (const Unit& unit : kUnits) {
        SCOPED_TRACE(unit.name);
        const VariantLevelRule& rule = *FindVariantLevelRule(unit.variantB, unit.id);
        EXPECT_EQ(VariantLevelToWord(rule, kSilence), kWordSilence);
        EXPECT_EQ(VariantWordToLevel(rule, kWordSilence), kSilence);
        if (unit.id == 9 && !unit.variantB)
            continue;  // a calibration table: checked by its rows below
        for (LONG level = rule.range.minimum; level <= rule.range.maximum; level += rule.range.resolution) {
            EXPECT_EQ(VariantWordToLevel(rule, VariantLevelToWord(rule, level)), level) << level;
        }
    }
    const VariantLevelRule& a9 = *FindVariantLevelRule(false, 9);
    for (size_t r = 0; r < kVariantA9CalibrationCount; ++r) {
        const LONG level = kVariantA9Calibration[r].presented * 256;
        if (level < a9.range.minimum)
            continue;
        EXPECT_EQ(VariantWordToLevel(a9, VariantLevelToWord(a9, level)), level) << r;
    }
}

}  // namespace
