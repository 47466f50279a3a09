// The level words of the variant chips' feature units.
#include "driver/variants/VariantLevelRules.h"

namespace {

constexpr LONG kSilence = static_cast<LONG>(0x80000000);
constexpr SHORT kWordSilence = static_cast<SHORT>(0x8000);
constexpr LONG kStep = 0x18000;  // 1.5 dB

SHORT Word(LONGLONG value)
{
    if (value > 0x7FFF)
        return 0x7FFF;
    if (value < -0x8000)
        return -0x8000;
    return static_cast<SHORT>(value);
}

LONG FloorDb(SHORT word)
{
    return word >> 8;  // arithmetic: floor(word / 256)
}

// Variant A unit 9: the calibration table.
SHORT A9ToWord(LONG level)
{
    const SHORT p = Word(level >> 8);
    for (size_t r = 0; r < kVariantA9CalibrationCount; ++r) {
        if (kVariantA9Calibration[r].presented <= p)
            return kVariantA9Calibration[r].device;
    }
    return p;
}
LONG A9ToLevel(SHORT word)
{
    for (size_t k = 1; k < kVariantA9CalibrationCount; ++k) {
        if (kVariantA9Calibration[k].device < word)
            return kVariantA9Calibration[k - 1].presented * 256;
    }
    return word * 256;
}

// Variant A units 13 and 14: 1.5 dB shown per device dB, device -4 dB shown as 0 dB.
SHORT A13ToWord(LONG level)
{
    return Word((static_cast<LONGLONG>(level + 0x240000) / kStep - 28) * 256);
}
LONG A13ToLevel(SHORT word)
{
    return Word((FloorDb(word) + 4) * 384LL) * 256;
}

// Variant A units 10 to 12: device dB = (shown - 6 dB) / 1.5 - 15, and its inverse.
SHORT A10ToWord(LONG level)
{
    return Word((static_cast<LONGLONG>(level - 0x60000) / kStep - 15) * 256);
}
LONG A10ToLevel(SHORT word)
{
    return static_cast<LONG>((FloorDb(word) + 15) * static_cast<LONGLONG>(kStep) + 0x60000);
}

// Variant B unit 9: 192 device steps per dB, offset by 16.
SHORT B9ToWord(LONG level)
{
    return Word(-16 - 192LL * ((-static_cast<LONGLONG>(level)) >> 16));
}
LONG B9ToLevel(SHORT word)
{
    return (static_cast<LONG>(word) + 16) / 192 * 65536;
}

// Variant B unit 13: 384 device steps per 1.5 dB, 3456 at 0 dB.
SHORT B13ToWord(LONG level)
{
    return Word(static_cast<LONGLONG>(level + 0xD8000) / kStep * 384);
}
LONG B13ToLevel(SHORT word)
{
    return (static_cast<LONG>(word) - 3456) / 384 * kStep;
}

// Variant B unit 10: 1/256 dB words.
SHORT B10ToWord(LONG level)
{
    return Word(level >> 8);
}
LONG B10ToLevel(SHORT word)
{
    return word * 256;
}

struct UnitRule
{
    bool variantB;
    UCHAR first;
    UCHAR last;
    VariantLevelRule rule;
};

const UnitRule kUnitRules[] = {
    {false, 9, 9, {A9ToWord, A9ToLevel, {0, static_cast<LONG>(0xFFDF0000), 0x2000}}},
    {false, 10, 12, {A10ToWord, A10ToLevel, {0x210000, static_cast<LONG>(0xFFFA0000), kStep}}},
    {false, 13, 14, {A13ToWord, A13ToLevel, {0x168000, static_cast<LONG>(0xFFDC0000), kStep}}},
    {true, 9, 9, {B9ToWord, B9ToLevel, {0, static_cast<LONG>(0xFFDB0000), 0x10000}}},
    {true, 10, 10, {B10ToWord, B10ToLevel, {0x168000, 0, kStep}}},
    {true, 13, 13, {B13ToWord, B13ToLevel, {0x00090001, static_cast<LONG>(0xFFF28000), kStep}}},
};

}  // namespace

const VariantLevelRule* FindVariantLevelRule(bool variantB, UCHAR unitId)
{
    for (const UnitRule& row : kUnitRules) {
        if (row.variantB == variantB && unitId >= row.first && unitId <= row.last)
            return &row.rule;
    }
    return nullptr;
}

SHORT VariantLevelToWord(const VariantLevelRule& rule, LONG level)
{
    if (level == kSilence)
        return kWordSilence;
    if (level > rule.range.maximum)
        level = rule.range.maximum;
    if (level < rule.range.minimum)
        level = rule.range.minimum;
    return rule.toWord(level);
}

LONG VariantWordToLevel(const VariantLevelRule& rule, SHORT word)
{
    return word == kWordSilence ? kSilence : rule.toLevel(word);
}
