// Level conversions of the HID-register feature units.
#include "driver/hidreg/HidLevelConversions.h"

namespace {

constexpr LONG kUnit13Resolution = 0x4000;   // 0.25 dB
constexpr LONG kAnalogResolution = 0x18000;  // 1.5 dB

// v x numerator / denominator, rounded toward zero, within 32 bits.
LONG Scale(LONG value, LONGLONG numerator, LONGLONG denominator)
{
    const LONGLONG scaled = static_cast<LONGLONG>(value) * numerator / denominator;
    if (scaled > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (scaled <= -0x7FFFFFFFLL)
        return -0x7FFFFFFF;  // never minus infinity by arithmetic
    return static_cast<LONG>(scaled);
}

// One factor above 0 dB, another below (both as fractions).
LONG Piecewise(LONG level, LONGLONG upNumerator, LONGLONG upDenominator, LONGLONG downNumerator,
               LONGLONG downDenominator)
{
    if (level == kLevelSilence)
        return level;
    return level >= 0 ? Scale(level, upNumerator, upDenominator) : Scale(level, downNumerator, downDenominator);
}

SHORT PiecewiseWord(SHORT word, LONGLONG downNumerator, LONGLONG downDenominator)
{
    return word >= 0 ? SaturateWord(word * 3LL) : SaturateWord(word * downNumerator / downDenominator);
}

}  // namespace

SHORT SaturateWord(LONGLONG value)
{
    if (value > 0x7FFF)
        return 0x7FFF;
    if (value < -0x8000)
        return -0x8000;
    return static_cast<SHORT>(value);
}

LONG Unit13ToLevel(SHORT word)
{
    if (word == kWordSilence)
        return kLevelSilence;
    LONG presented = word;
    for (size_t r = 1; r < kUnit13CalibrationCount; ++r) {
        if (word > kUnit13Calibration[r].device) {
            presented = kUnit13Calibration[r - 1].presented;
            break;
        }
    }
    return presented * 256;
}

SHORT Unit13ToWord(LONG level)
{
    if (level == kLevelSilence)
        return kWordSilence;
    const SHORT v = SaturateWord(level >> 8);
    for (size_t r = 0; r < kUnit13CalibrationCount; ++r) {
        if (v > kUnit13Calibration[r].presented)
            return r == 0 ? 0 : kUnit13Calibration[r - 1].device;
        if (v == kUnit13Calibration[r].presented)
            return kUnit13Calibration[r].device;
    }
    return v;
}

void Unit13Range(SHORT deviceMaximum, SHORT deviceMinimum, PLONG maximum, PLONG minimum, PLONG resolution)
{
    LONG top = deviceMaximum;
    LONG bottom = deviceMinimum;
    for (size_t r = 1; r < kUnit13CalibrationCount; ++r) {
        if (deviceMaximum > kUnit13Calibration[r].device) {
            top = kUnit13Calibration[r - 1].presented;
            break;
        }
    }
    for (size_t r = 1; r < kUnit13CalibrationCount; ++r) {
        if (deviceMinimum > kUnit13Calibration[r].device) {
            bottom = kUnit13Calibration[r].presented;
            break;
        }
    }
    *maximum = top * 256;
    *minimum = bottom * 256;
    *resolution = kUnit13Resolution;
}

LONG Unit9FromClassLevel(LONG level)
{
    return Piecewise(level, 3, 1, 3, 2);
}

LONG Unit9ToClassLevel(LONG level)
{
    return Piecewise(level, 1, 3, 2, 3);
}

void Unit9Range(SHORT deviceMaximum, SHORT deviceMinimum, PLONG maximum, PLONG minimum, PLONG resolution)
{
    *maximum = PiecewiseWord(static_cast<SHORT>(deviceMaximum & ~0xF), 3, 2) * 256;
    *minimum = PiecewiseWord(deviceMinimum, 3, 2) * 256;
    *resolution = kAnalogResolution;
}

LONG Unit2FromClassLevel(LONG level)
{
    return Piecewise(level, 3, 1, 3, 8);
}

LONG Unit2ToClassLevel(LONG level)
{
    return Piecewise(level, 1, 3, 8, 3);
}

void Unit2Range(SHORT deviceMaximum, SHORT deviceMinimum, PLONG maximum, PLONG minimum, PLONG resolution)
{
    *maximum = PiecewiseWord(static_cast<SHORT>(deviceMaximum & ~0xFF), 3, 8) * 256;
    *minimum = PiecewiseWord(deviceMinimum, 3, 8) * 256;
    *resolution = kAnalogResolution;
}
