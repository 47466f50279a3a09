// The headset's fixed report values: button table entries by assignment type, lighting speeds and
// the colour lists of the preview effects.
#pragma once

#include <windows.h>

// How the entry of one assignment type is filled; "position" is the button's table position.
enum class ButtonEntryForm : BYTE
{
    Fixed,              // the four bytes as they stand
    PositionSecond,     // byte 1 is the position
    PositionLast,       // byte 3 is the position
    MacroLowThird,      // byte 2 is the low byte of the macro number
    CountSecond,        // byte 1 is the event count
};

struct ButtonEntryRow
{
    BYTE type;
    ButtonEntryForm form;
    BYTE bytes[4];
};

// Types without a row give an entry of four zero bytes.
constexpr ButtonEntryRow kButtonEntries[] = {
    {0xFE, ButtonEntryForm::PositionSecond, {0x03, 0x00, 0x00, 0x00}},  // key combination
    {0xC8, ButtonEntryForm::PositionLast, {0x53, 0x00, 0x00, 0x00}},    // macro
    {0x29, ButtonEntryForm::PositionLast, {0x53, 0x00, 0x00, 0x00}},
    {0x2A, ButtonEntryForm::PositionLast, {0x53, 0x00, 0x00, 0x00}},
    {0x2B, ButtonEntryForm::PositionLast, {0x53, 0x00, 0x00, 0x00}},
    {0x6F, ButtonEntryForm::PositionSecond, {0x03, 0x00, 0x00, 0x00}},
    {0x38, ButtonEntryForm::MacroLowThird, {0x05, 0x00, 0x00, 0x22}},
    {0x39, ButtonEntryForm::Fixed, {0x05, 0x00, 0x00, 0x23}},
    {0x70, ButtonEntryForm::Fixed, {0x02, 0xF0, 0x00, 0x00}},
    {0x72, ButtonEntryForm::Fixed, {0x02, 0xF1, 0x00, 0x01}},
    {0x71, ButtonEntryForm::Fixed, {0x02, 0xF2, 0x00, 0x02}},
    {0x73, ButtonEntryForm::Fixed, {0x02, 0xF9, 0x00, 0x03}},
    {0x74, ButtonEntryForm::Fixed, {0x02, 0xF8, 0x00, 0x04}},
    {0x58, ButtonEntryForm::Fixed, {0x02, 0xF7, 0x00, 0x00}},
    {0x14, ButtonEntryForm::Fixed, {0x02, 0xF4, 0x00, 0x00}},
    {0x15, ButtonEntryForm::Fixed, {0x02, 0xF3, 0x00, 0x00}},
    {0x1A, ButtonEntryForm::Fixed, {0x02, 0xF5, 0x00, 0x00}},
    {0x1B, ButtonEntryForm::Fixed, {0x02, 0xF6, 0x00, 0x00}},
    {0x52, ButtonEntryForm::CountSecond, {0x00, 0x00, 0x00, 0x00}},
    {0x3B, ButtonEntryForm::Fixed, {0x00, 0x00, 0x00, 0x00}},
    {0x27, ButtonEntryForm::Fixed, {0x71, 0xF0, 0x00, 0x00}},
    {0x6A, ButtonEntryForm::Fixed, {0x71, 0xF0, 0x00, 0x00}},
    {0x6B, ButtonEntryForm::Fixed, {0x71, 0xF1, 0x00, 0x00}},
    {0x6C, ButtonEntryForm::Fixed, {0x71, 0xF2, 0x00, 0x00}},
    {0x6D, ButtonEntryForm::Fixed, {0x71, 0xF3, 0x00, 0x00}},
    {0x6E, ButtonEntryForm::Fixed, {0x71, 0xF4, 0x00, 0x00}},
    {0x75, ButtonEntryForm::Fixed, {0x71, 0x01, 0x00, 0x00}},
    {0x76, ButtonEntryForm::Fixed, {0x71, 0x02, 0x00, 0x00}},
    {0x50, ButtonEntryForm::Fixed, {0x71, 0x08, 0x00, 0x00}},
    {0x18, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xF4}},
    {0x19, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xF5}},
    {0x22, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xCD}},
    {0x59, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xB7}},
    {0x17, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xB6}},
    {0x25, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xB5}},
    {0x23, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xE9}},
    {0x24, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xEA}},
    {0x51, ButtonEntryForm::Fixed, {0x04, 0x00, 0x00, 0xE2}},
    {0x2C, ButtonEntryForm::Fixed, {0x73, 0x01, 0x00, 0x00}},
    {0x2D, ButtonEntryForm::Fixed, {0x73, 0x02, 0x00, 0x00}},
    {0x2E, ButtonEntryForm::Fixed, {0x73, 0x03, 0x00, 0x00}},
    {0x60, ButtonEntryForm::Fixed, {0x73, 0x04, 0x00, 0x00}},
    {0x61, ButtonEntryForm::Fixed, {0x73, 0x05, 0x00, 0x00}},
    {0x62, ButtonEntryForm::Fixed, {0x73, 0x06, 0x00, 0x00}},
    {0x5A, ButtonEntryForm::Fixed, {0x73, 0x0A, 0x00, 0x00}},
    {0x5B, ButtonEntryForm::Fixed, {0x73, 0x0B, 0x00, 0x00}},
    {0x5C, ButtonEntryForm::Fixed, {0x73, 0x0C, 0x00, 0x00}},
    {0x3D, ButtonEntryForm::Fixed, {0x70, 0x01, 0x00, 0x00}},
    {0x3E, ButtonEntryForm::Fixed, {0x70, 0x02, 0x00, 0x00}},
    {0x3F, ButtonEntryForm::Fixed, {0x70, 0x03, 0x00, 0x00}},
    {0x67, ButtonEntryForm::Fixed, {0x70, 0x01, 0x00, 0x00}},
    {0x68, ButtonEntryForm::Fixed, {0x70, 0x02, 0x00, 0x00}},
    {0x69, ButtonEntryForm::Fixed, {0x70, 0x03, 0x00, 0x00}},
    {0x63, ButtonEntryForm::Fixed, {0x70, 0x04, 0x00, 0x00}},
    {0x64, ButtonEntryForm::Fixed, {0x70, 0x05, 0x00, 0x00}},
    {0x65, ButtonEntryForm::Fixed, {0x70, 0x06, 0x00, 0x00}},
    {0x78, ButtonEntryForm::Fixed, {0x74, 0x01, 0x00, 0x01}},
    {0x79, ButtonEntryForm::Fixed, {0x74, 0x01, 0x00, 0x02}},
    {0x7A, ButtonEntryForm::Fixed, {0x74, 0x01, 0x00, 0x03}},
    {0x5D, ButtonEntryForm::Fixed, {0x74, 0x02, 0x00, 0x01}},
    {0x5E, ButtonEntryForm::Fixed, {0x74, 0x02, 0x00, 0x02}},
    {0x5F, ButtonEntryForm::Fixed, {0x74, 0x02, 0x00, 0x03}},
};

// Polling-rate codes by the setting 0..3; other settings give 0.
constexpr BYTE kPollingRateCodes[] = {4, 2, 1, 8};

// Effect speed bytes by LedSpeed 1..10, one table per profile lighting mode.
constexpr int LIGHTING_SPEED_STEPS = 10;
constexpr BYTE kSpeedKeyframes[LIGHTING_SPEED_STEPS] = {101, 93, 85, 78, 70, 62, 54, 46, 39, 31};    // mode 2
constexpr BYTE kSpeedTwoColours[LIGHTING_SPEED_STEPS] = {85, 78, 70, 62, 54, 46, 39, 31, 23, 15};    // mode 4
constexpr BYTE kSpeedFiveColours[LIGHTING_SPEED_STEPS] = {112, 104, 96, 88, 80, 72, 64, 56, 48, 40}; // mode 5
constexpr BYTE kSpeedSevenColours[LIGHTING_SPEED_STEPS] = {126, 119, 111, 103, 95, 87, 79, 71, 63, 55}; // mode 6

struct LightingColour
{
    BYTE red;
    BYTE green;
    BYTE blue;
};

// The grey between the keyframes of profile mode 2.
constexpr LightingColour kKeyframeGrey = {30, 30, 30};

// Preview mode 6: a fade between these two and back.
constexpr LightingColour kAmberLight = {255, 241, 0};
constexpr LightingColour kAmberDeep = {255, 120, 0};

// Preview mode 7: each colour fades out and the next fades in.
constexpr LightingColour kPulseColours[] = {
    {255, 0, 0},
    {255, 241, 0},
    {0, 255, 0},
    {0, 129, 204},
    {140, 0, 140},
};

// Preview mode 8: a fade through these, the last back to the first.
constexpr LightingColour kSpectrumColours[] = {
    {255, 0, 0},
    {255, 120, 0},
    {255, 241, 0},
    {0, 255, 0},
    {0, 129, 204},
    {0, 0, 255},
    {140, 0, 140},
};
