// Level conversions of the HID-register feature units between the device's words and driver values
// (1/65536 dB; kLevelSilence, minus infinity, passes every conversion unchanged).
#pragma once

#include "driver/host/Kernel.h"

#include <cstddef>

inline constexpr LONG kLevelSilence = static_cast<LONG>(0x80000000);
inline constexpr SHORT kWordSilence = static_cast<SHORT>(0x8000);

// A calibration row: presented is what the system sees, device what the volume register holds (1/256 dB).
struct CalibrationRow
{
    SHORT presented;
    SHORT device;
};
extern const CalibrationRow kUnit13Calibration[];
extern const size_t kUnit13CalibrationCount;

// The nearest signed 16-bit value.
SHORT SaturateWord(LONGLONG value);

// Unit 13 (master volume): device word to driver value and back, and the device range to the shown one.
LONG Unit13ToLevel(SHORT word);
SHORT Unit13ToWord(LONG level);
void Unit13Range(SHORT deviceMaximum, SHORT deviceMinimum, PLONG maximum, PLONG minimum, PLONG resolution);

// Units 9 and 11 (analog paths): x 3 above 0 dB, x 3/2 below, over the Audio Class 1.0 value.
LONG Unit9FromClassLevel(LONG level);
LONG Unit9ToClassLevel(LONG level);
void Unit9Range(SHORT deviceMaximum, SHORT deviceMinimum, PLONG maximum, PLONG minimum, PLONG resolution);

// Units 2, 8 and 15 (record units): x 3 above 0 dB, x 3/8 below.
LONG Unit2FromClassLevel(LONG level);
LONG Unit2ToClassLevel(LONG level);
void Unit2Range(SHORT deviceMaximum, SHORT deviceMinimum, PLONG maximum, PLONG minimum, PLONG resolution);
