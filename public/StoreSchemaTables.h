// The store schema's data: the key rows of each file, the list layouts, the built-in presets and
// defaults, and the repair rules. Data only, one row a line.
#pragma once

#include "public/StoreSchema.h"

// The profile file's keys under [GROUP], in the writer's order, then the keys only the reader knows.
inline constexpr StoreKey kProfileKeys[] = {
    {L"EqSlider%d", StoreKind::Ints, EQ_BAND_COUNT, -1, STORE_READ | STORE_WRITTEN},
    {L"OvraSurrendSW", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"NoiseConcellationSW", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"MicInValue", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"MonitorValue", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"MonitorSW", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"EqMode", StoreKind::EqMode, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"EqManualname", StoreKind::Text, EQ_MANUAL_NAME_CHARS, 0, STORE_READ | STORE_WRITTEN},
    {L"LedState1", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"FlashState1", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"LedColor", StoreKind::Int, 1, 0, STORE_READ | STORE_WRITTEN},
    {L"LedSpeed", StoreKind::Int, 1, 0, STORE_READ | STORE_WRITTEN},
    {L"LedBColor%d", StoreKind::Ints, 4, -1, STORE_READ | STORE_WRITTEN},
    {L"Led2Color%d", StoreKind::Ints, 2, -1, STORE_READ | STORE_WRITTEN},
    {L"Led5Color%d", StoreKind::Ints, 5, -1, STORE_READ | STORE_WRITTEN},
    {L"Led7Color%d", StoreKind::Ints, 7, -1, STORE_READ | STORE_WRITTEN},
    {L"ProfileIcon", StoreKind::Text, STORE_NAME_CHARS, 0, STORE_READ | STORE_WRITTEN},
    {L"CurrentProfileName", StoreKind::Text, STORE_NAME_CHARS, 0, STORE_WRITTEN},  // read from the file's name
    {L"AccelerationEnabled", StoreKind::Int, 1, -1, STORE_READ},
    {L"XYSensitivityEnabled", StoreKind::Int, 1, -1, STORE_READ},
    {STORE_KEY_SENSITIVITY, StoreKind::Int, 1, -1, STORE_READ},
    {STORE_KEY_SPEED_X, StoreKind::Int, 1, -1, STORE_READ},
    {STORE_KEY_SPEED_Y, StoreKind::Int, 1, -1, STORE_READ},
    {L"LedState2", StoreKind::Int, 1, -1, STORE_READ},
    {L"FlashState2", StoreKind::Int, 1, -1, STORE_READ},
    {L"LedColor2", StoreKind::Int, 1, 0, STORE_READ},
    {L"ANGLE", StoreKind::Int, 1, -1, STORE_READ},
    {L"DPIENABLE", StoreKind::Int, 1, -1, STORE_READ},
    {L"SNIPERENABLE", StoreKind::Int, 1, -1, STORE_READ},
    {L"SNIPERDPI", StoreKind::Int, 1, -1, STORE_READ},
    {L"SNIPERXDPI", StoreKind::Int, 1, -1, STORE_READ},
    {L"SNIPERYDPI", StoreKind::Int, 1, -1, STORE_READ},
    {L"LIFT", StoreKind::Int, 1, -1, STORE_READ},
    {STORE_KEY_DPI, StoreKind::Int, 1, -1, STORE_READ},
    {L"DPIStageValue", StoreKind::Block, DPI_STAGE_BYTES, 0, STORE_READ},  // all zero when missing or damaged
};
inline constexpr StoreKeys kProfileFile = {kProfileKeys, sizeof(kProfileKeys) / sizeof(kProfileKeys[0])};

// The ten band keys alone: a profile's manual curve in its equaliser file.
inline constexpr StoreKeys kEqBandKeys = {kProfileKeys, 1};

// What a profile list entry keeps in its profile file (LedColor2 is read, never written).
inline constexpr StoreKey kProfileEntryKeys[] = {
    {L"ProfileIcon", StoreKind::Text, STORE_NAME_CHARS, 0, STORE_READ | STORE_WRITTEN},
    {L"LedColor", StoreKind::Int, 1, 0, STORE_READ | STORE_WRITTEN},
    {L"LedColor2", StoreKind::Int, 1, 0, STORE_READ},
    {L"LedBColor%d", StoreKind::Ints, 4, -1, STORE_READ | STORE_WRITTEN},
    {L"Led2Color%d", StoreKind::Ints, 2, -1, STORE_READ | STORE_WRITTEN},
    {L"Led5Color%d", StoreKind::Ints, 5, -1, STORE_READ | STORE_WRITTEN},
    {L"Led7Color%d", StoreKind::Ints, 7, -1, STORE_READ | STORE_WRITTEN},
};

// What an equaliser list entry keeps in its equaliser file.
inline constexpr StoreKey kEqEntryKeys[] = {
    {L"EqualizerID", StoreKind::Int, 1, 0, STORE_WRITTEN},
    {L"EqSlider%d", StoreKind::Ints, EQ_BAND_COUNT, -1, STORE_READ | STORE_WRITTEN},
};

inline constexpr StoreListLayout kProfileList = {
    STORE_FOLDER_PROFILES, L"MyXlistNumber", L"TotalListNumber", L"MyXlistIconInfo%d", L"ProfileID", L"ProfileName",
    L"CurrentProfileName", {kProfileEntryKeys, sizeof(kProfileEntryKeys) / sizeof(kProfileEntryKeys[0])}};
inline constexpr StoreListLayout kEqList = {
    STORE_FOLDER_EQUALIZER, L"MyEQlistNumber", L"EQTotalListNumber", L"MyEQlistIconInfo%d", L"EqualizerID",
    L"EqualizerName", L"CurrentEqualizerName", {kEqEntryKeys, sizeof(kEqEntryKeys) / sizeof(kEqEntryKeys[0])}};

// config.ini [Setting] as the settings block holds it.
inline constexpr StoreKey kSettingKeys[] = {
    {STORE_KEY_PROFILE, StoreKind::Int, 1, 0, STORE_READ | STORE_WRITTEN},
    {L"TrayEnabled", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {L"MouseButtons", StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
    {STORE_KEY_POLLING_RATE, StoreKind::Int, 1, -1, STORE_READ | STORE_WRITTEN},
};
inline constexpr StoreKeys kSettingFile = {kSettingKeys, sizeof(kSettingKeys) / sizeof(kSettingKeys[0])};

// Band steps of EqMode 1 to 12, EqSlider1 to EqSlider10.
inline constexpr int kEqPresets[EQ_PRESET_COUNT][EQ_BAND_COUNT] = {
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

// Default colours, 0x00BBGGRR; LedColor and LedColor2 by profile index 0 to 4.
inline constexpr int kDefaultLedColorByIndex[PROFILE_INDEX_COUNT] = {0x78FF, 0x78FF, 0x78FF, 0x78FF, 0x78FF};
inline constexpr int kDefaultLedBColor[4] = {0x2B6DE0, 0x5C9032, 0x2B24C9, 0xAA6E20};
inline constexpr int kDefaultLed2Color[2] = {0x2B6DE0, 0xC4902F};
inline constexpr int kDefaultLed5Color[5] = {0x2B6DE0, 0x863E6F, 0xC4902F, 0x2B24C9, 0x5C9032};
inline constexpr int kDefaultLed7Color[7] = {0x2B6DE0, 0x5C9032, 0x45D6E7, 0xC4902F, 0x863E6F, 0x2B24C9, 0x71362E};
// LedColor of the first list entry, made when the store has no profile.
inline constexpr int kFirstProfileLedColor = 0x78FF;

// x and y of DPI stages 1 to 7; a stage whose x lies outside the range is set again to its default.
inline constexpr int kDefaultDpiStage[DPI_STAGE_COUNT] = {16, 32, 64, 112, 0, 0, 0};
constexpr int kDpiStageXLowest = 1;
constexpr int kDpiStageXHighest = 100;

// Function types of buttons 1 to 8, for a button whose type is KEY_TYPE_NOT_SET.
inline constexpr BYTE kDefaultKeyType[KEY_BUTTON_COUNT] = {112, 114, 113, 115, 116, 106, 20, 21};

// The audio group, judged by its first band: the bands of EqMode kDefaultEqMode and these values.
constexpr int kDefaultMicInValue = 70;
constexpr int kDefaultMonitorValue = 70;
constexpr int kDefaultOvraSurrendSW = 1;
constexpr int kDefaultNoiseConcellationSW = 0;
constexpr int kDefaultMonitorSW = 0;
constexpr int kDefaultEqMode = 1;
inline constexpr int kDefaultLedSpeed = 5;

// The profile's repair rules, in the order they are applied.
inline constexpr StoreRangeRule kProfileRangeRules[] = {
    {STORE_KEY_SENSITIVITY, 0, 10, 5},
    {STORE_KEY_SPEED_X, 0, 10, 5},
    {STORE_KEY_SPEED_Y, 0, 10, 5},
    {L"AccelerationEnabled", 0, 1, 0},
    {L"XYSensitivityEnabled", 0, 1, 0},
    {L"LedState1", 1, 8, 1},
    {L"FlashState1", 0, 4, 0},
    {L"LedState2", 1, 4, 1},
    {L"FlashState2", 0, 4, 0},
    {STORE_KEY_DPI, 0, 5, 2},
    {L"ANGLE", 0, 1, 0},
    {L"SNIPERENABLE", 0, 1, 0},
    {L"DPIENABLE", 0, 1, 0},
    {L"SNIPERXDPI", 1, 100, 64},
    {L"SNIPERYDPI", 1, 100, 64},
    {L"SNIPERDPI", 1, 100, 64},
    {L"LIFT", 1, 5, 3},
};
inline constexpr StoreUnsetRule kProfileUnsetRules[] = {
    {L"LedSpeed", 0, &kDefaultLedSpeed, false},
    {L"LedColor", -1, kDefaultLedColorByIndex, true},
    {L"LedColor2", -1, kDefaultLedColorByIndex, true},
    {L"LedBColor%d", -1, kDefaultLedBColor, false},
    {L"Led2Color%d", -1, kDefaultLed2Color, false},
    {L"Led5Color%d", -1, kDefaultLed5Color, false},
    {L"Led7Color%d", -1, kDefaultLed7Color, false},
};

// The settings block's header: its reset values, and what a reload puts in place of a value out of range.
inline constexpr StoreRangeRule kSettingRangeRules[] = {
    {STORE_KEY_PROFILE, 0, 5, 0},
    {L"MouseButtons", 1, 8, 8},
    {L"TrayEnabled", 0, 1, 1},
    {STORE_KEY_POLLING_RATE, 0, 3, 2},
};
