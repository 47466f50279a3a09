// The page's profile and preset rules on plain values: what changed between the working and the saved
// block, which preset names are taken, and which preset entry a typed name matches.
#pragma once

#include "setting/store/ProfileRecords.h"

// Bits of the change mask beside CompareProfiles' own.
constexpr int SETTINGS_DIFF_POLLING_RATE = 0x01;
constexpr int SETTINGS_DIFF_TRAY = 0x04;
constexpr int SETTINGS_DIFF_MODE = 0x10;

// The change mask: the mode, tray and polling-rate bits or-ed with CompareProfiles of the two profiles
// (audio and equaliser fields are not compared).
int SettingsChangeMask(const _SettingBlock& working, const _SettingBlock& saved);

// A preset name a pick or a save takes: it fits EqManualname with its terminator and is a safe file name.
bool IsPresetNameAccepted(LPCWSTR name);

// The last of the first count entries whose name equals name ignoring letter case; -1 when none.
int FindEqListEntry(const _EqListItem* list, int count, LPCWSTR name);

// Whether a band a preset file holds replaces the working band (a missing key reads -1).
constexpr bool IsPresetBandAccepted(int step)
{
    return step >= 0 && step <= EQ_STEP_MAX;
}
