// The level words of the variant chips' feature units: each unit's conversion between the device's 16-bit word
// and driver values (1/65536 dB) and the fixed range it reports. Tone selectors (3 to 5) travel as one byte in
// 1/4 dB on every variant unit (the family wire format); minus infinity (0x80000000) and the word 0x8000 stand for each other.
#pragma once

#include "driver/host/Kernel.h"

#include <cstddef>

struct VariantRange
{
    LONG maximum;
    LONG minimum;
    LONG resolution;
};

struct VariantLevelRule
{
    // The device word of a value already within the range, and the value of a word (neither sees silence).
    SHORT (*toWord)(LONG level);
    LONG (*toLevel)(SHORT word);
    VariantRange range;
};

// A unit id's rule on variant A ("7311") or B ("7326"); null for a unit the variant keeps plain.
const VariantLevelRule* FindVariantLevelRule(bool variantB, UCHAR unitId);

// The word sent for a driver value: silence as 0x8000, anything else clamped to the range first.
SHORT VariantLevelToWord(const VariantLevelRule& rule, LONG level);
LONG VariantWordToLevel(const VariantLevelRule& rule, SHORT word);

// Unit 9 of variant A: presented and device values (1/256 dB).
struct VariantCalibrationRow
{
    SHORT presented;
    SHORT device;
};
extern const VariantCalibrationRow kVariantA9Calibration[];
extern const size_t kVariantA9CalibrationCount;
