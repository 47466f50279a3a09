// The Disable/Support settings of the HID-register devices: which terminals, units and render layouts the driver
// shows, read from the device's settings before the configuration is rewritten.
#pragma once

#include "driver/host/Kernel.h"

enum HidSetting
{
    DisableMicInAAUnit,
    DisableLineInAAUnit,
    DisableMicInRecUnit,
    DisableLineInRecUnit,
    DisableStereoMixRecUnit,
    DisableLineInTerminal,
    DisableMicInTerminal,
    DisableSpdifInTerminal,
    SupportHPOut,
    SupportSpdifOut,
    Disable2ChOutSupported,
    Disable4ChOutSupported,
    Disable6ChOutSupported,
    Disable8ChOutSupported,
    HidSettingCount
};

struct HidSettingFlags
{
    UCHAR flag[HidSettingCount];

    bool operator[](HidSetting setting) const { return flag[setting] != 0; }
    void Set(HidSetting setting, bool on = true) { flag[setting] = on ? 1 : 0; }
};

// A setting's value name and its default, in the order the settings are read.
struct HidSettingRow
{
    HidSetting setting;
    PCWSTR name;
    UCHAR defaultValue;
};
extern const HidSettingRow kHidSettingRows[HidSettingCount];

// Every setting at its default.
HidSettingFlags DefaultHidSettings();
