// The store's default values as the service repairs profiles with them.
#pragma once

#include "pelkohid_win8/ServiceRecords.h"

// Band steps of the equaliser presets; row m - 1 belongs to EqMode m.
constexpr int kEqPresets[SERVICE_EQ_PRESETS][SERVICE_EQ_BANDS] = {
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

constexpr int kDefaultLedColor = 0x78FF;
constexpr int kDefaultLedBColor[4] = {0x2B6DE0, 0x5C9032, 0x2B24C9, 0xAA6E20};
constexpr int kDefaultLed2Color[2] = {0x2B6DE0, 0xC4902F};
constexpr int kDefaultLed5Color[5] = {0x2B6DE0, 0x863E6F, 0xC4902F, 0x2B24C9, 0x5C9032};
constexpr int kDefaultLed7Color[7] = {0x2B6DE0, 0x5C9032, 0x45D6E7, 0xC4902F, 0x863E6F, 0x2B24C9, 0x71362E};

// x and y of DPI stages 1 to 7 (stage 4's 112 lies outside the valid 1..100, so it is put back each check).
constexpr int kDefaultStageDpi[SERVICE_DPI_STAGES] = {16, 32, 64, 112, 0, 0, 0};

// Assignment types of buttons 1 to 8.
constexpr BYTE kDefaultButtonType[SERVICE_BUTTON_COUNT] = {112, 114, 113, 115, 116, 106, 20, 21};

// The audio block of a repaired profile.
constexpr int kDefaultSurround = 1;
constexpr int kDefaultNoiseCancel = 0;
constexpr int kDefaultMicLevel = 70;
constexpr int kDefaultMonitorLevel = 70;
constexpr int kDefaultMonitorSwitch = 0;
constexpr int kDefaultEqMode = 1;
