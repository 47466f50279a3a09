// The store's built-in tables: equaliser presets, default colours, DPI stages, default key types
// and the range rules of CheckProfileData. Data only, one row a line.
#pragma once

#include "setting/store/ProfileRecords.h"

// Band steps of EqMode 1 to 12, EqSlider1 to EqSlider10.
constexpr int kEqPresets[EQ_PRESET_COUNT][EQ_BAND_COUNT] = {
    {13, 9, 18, 23, 21, 16, 11, 8, 11, 15},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {12, 18, 24, 28, 19, 17, 12, 9, 6, 4},
    {13, 9, 14, 23, 31, 21, 14, 7, 14, 7},
    {13, 6, 33, 26, 21, 12, 7, 13, 18, 14},
    {23, 16, 10, 20, 31, 17, 11, 7, 14, 20},
    {10, 16, 20, 23, 24, 23, 22, 21, 20, 20},
    {6, 10, 16, 20, 24, 23, 21, 19, 18, 17},
    {2, 6, 12, 18, 23, 26, 21, 18, 15, 14},
    {18, 19, 22, 23, 25, 27, 20, 16, 11, 12},
    {18, 19, 22, 23, 25, 21, 13, 9, 5, 7},
    {18, 19, 22, 24, 28, 16, 8, 4, 2, 5},
};

// Default colours, 0x00BBGGRR.
constexpr int kDefaultLedColorByIndex[PROFILE_INDEX_COUNT] = {0x78FF, 0x78FF, 0x78FF, 0x78FF, 0x78FF};
constexpr int kDefaultLedBColor[] = {0x2B6DE0, 0x5C9032, 0x2B24C9, 0xAA6E20};
constexpr int kDefaultLed2Color[] = {0x2B6DE0, 0xC4902F};
constexpr int kDefaultLed5Color[] = {0x2B6DE0, 0x863E6F, 0xC4902F, 0x2B24C9, 0x5C9032};
constexpr int kDefaultLed7Color[] = {0x2B6DE0, 0x5C9032, 0x45D6E7, 0xC4902F, 0x863E6F, 0x2B24C9, 0x71362E};

// x and y of DPI stages 1 to 7.
constexpr int kDefaultDpiStage[DPI_STAGE_COUNT] = {16, 32, 64, 112, 0, 0, 0};

// Function types of buttons 1 to 8.
constexpr BYTE kDefaultKeyType[KEY_BUTTON_COUNT] = {112, 114, 113, 115, 116, 106, 20, 21};

static_assert(sizeof(kDefaultLedBColor) == sizeof(_ProfileInfo::LedBColor), "colour list B");
static_assert(sizeof(kDefaultLed2Color) == sizeof(_ProfileInfo::Led2Color), "colour list 2");
static_assert(sizeof(kDefaultLed5Color) == sizeof(_ProfileInfo::Led5Color), "colour list 5");
static_assert(sizeof(kDefaultLed7Color) == sizeof(_ProfileInfo::Led7Color), "colour list 7");

// A field accepted within lowest..highest, compared without sign (so negatives fall outside),
// and its default.
struct ProfileRangeRule
{
    int _ProfileInfo::*field;
    int lowest;
    int highest;
    int fallback;
};

// In the order CheckProfileData applies them.
constexpr ProfileRangeRule kProfileRangeRules[] = {
    {&_ProfileInfo::OFASensitivity, 0, 10, 5},
    {&_ProfileInfo::MouseSpeedX, 0, 10, 5},
    {&_ProfileInfo::MouseSpeedY, 0, 10, 5},
    {&_ProfileInfo::AccelerationEnabled, 0, 1, 0},
    {&_ProfileInfo::XYSensitivityEnabled, 0, 1, 0},
    {&_ProfileInfo::LedState1, 1, 8, 1},
    {&_ProfileInfo::FlashState1, 0, 4, 0},
    {&_ProfileInfo::LedState2, 1, 4, 1},
    {&_ProfileInfo::FlashState2, 1, 4, 0},
    {&_ProfileInfo::DPI, 0, 5, 2},
    {&_ProfileInfo::ANGLE, 0, 1, 0},
    {&_ProfileInfo::SNIPERENABLE, 0, 1, 0},
    {&_ProfileInfo::DPIENABLE, 0, 1, 0},
    {&_ProfileInfo::SNIPERXDPI, 1, 100, 64},
    {&_ProfileInfo::SNIPERYDPI, 1, 100, 64},
    {&_ProfileInfo::SNIPERDPI, 1, 100, 64},
    {&_ProfileInfo::LIFT, 1, 5, 3},
};

// Audio group defaults, with the bands of preset 1.
constexpr int kDefaultMicInValue = 70;
constexpr int kDefaultMonitorValue = 70;
constexpr int kDefaultOvraSurrendSW = 1;
constexpr int kDefaultNoiseConcellationSW = 0;
constexpr int kDefaultMonitorSW = 0;
constexpr int kDefaultEqMode = 1;
constexpr int kDefaultLedSpeed = 5;
constexpr int kDpiStageXLowest = 1;
constexpr int kDpiStageXHighest = 100;
