// Range repair and comparison of profiles and settings blocks.
#include "pelkohid_win8/ProfileData.h"

#include "pelkohid_win8/ServiceTables.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

bool InRange(int value, unsigned low, unsigned high)
{
    const unsigned v = static_cast<unsigned>(value);
    return v >= low && v <= high;
}

// Replaces value when reset is set or it lies outside low..high (unsigned).
void Repair(int& value, unsigned low, unsigned high, int replacement, BOOL reset)
{
    if (reset || !InRange(value, low, high))
        value = replacement;
}

// Colours: only -1 stands for "not set".
void RepairColour(int& value, int replacement, BOOL reset)
{
    if (reset || value == -1)
        value = replacement;
}

template <size_t N>
void RepairColours(int (&values)[N], const int (&defaults)[N], BOOL reset)
{
    for (size_t i = 0; i < N; ++i)
        RepairColour(values[i], defaults[i], reset);
}

}  // namespace

int EventsInUse(const _KeyAssignInfo& key)
{
    return std::min<int>(key.count, SERVICE_MAX_EVENTS);
}

int CheckProfileData(_ProfileInfo& p, int /*index*/, BOOL reset)
{
    Repair(p.OFASensitivity, 0, 10, 5, reset);
    Repair(p.MouseSpeedX, 0, 10, 5, reset);
    Repair(p.MouseSpeedY, 0, 10, 5, reset);
    Repair(p.AccelerationEnabled, 0, 1, 0, reset);
    Repair(p.XYSensitivityEnabled, 0, 1, 0, reset);
    Repair(p.LedState1, 1, 8, 1, reset);
    Repair(p.FlashState1, 0, 4, 0, reset);
    if (reset || p.LedSpeed == 0)
        p.LedSpeed = 5;
    RepairColour(p.LedColor, kDefaultLedColor, reset);
    RepairColour(p.LedColor2, kDefaultLedColor, reset);
    RepairColours(p.LedBColor, kDefaultLedBColor, reset);
    RepairColours(p.Led2Color, kDefaultLed2Color, reset);
    RepairColours(p.Led5Color, kDefaultLed5Color, reset);
    RepairColours(p.Led7Color, kDefaultLed7Color, reset);
    Repair(p.LedState2, 1, 4, 1, reset);
    Repair(p.FlashState2, 0, 4, 0, reset);
    Repair(p.DPI, 0, 5, 2, reset);
    Repair(p.ANGLE, 0, 1, 0, reset);
    Repair(p.SNIPERENABLE, 0, 1, 0, reset);
    Repair(p.DPIENABLE, 0, 1, 0, reset);
    Repair(p.SNIPERXDPI, 1, 100, 64, reset);
    Repair(p.SNIPERYDPI, 1, 100, 64, reset);
    Repair(p.SNIPERDPI, 1, 100, 64, reset);
    Repair(p.LIFT, 1, 5, 3, reset);
    for (int s = 0; s < SERVICE_DPI_STAGES; ++s) {
        _DPIStage& stage = p.DPIStageValue[s];
        if (reset || !InRange(stage.x, 1, 100)) {
            stage.enabled = 1;
            stage.x = kDefaultStageDpi[s];
            stage.y = kDefaultStageDpi[s];
        }
    }
    for (int b = 0; b < SERVICE_BUTTON_COUNT; ++b) {
        _KeyAssignInfo& key = p.KeyAssign[b];
        if (reset || key.type == ASSIGN_NOT_SET) {
            key.type = kDefaultButtonType[b];
            key.count = 0;
            memset(key.events, 0, sizeof(key.events));
            memset(key.macroName, 0, sizeof(key.macroName));
        }
    }
    // Only band 1 is tested: a profile without audio keys reads -1 there.
    if (reset || static_cast<unsigned>(p.EqSlider[0]) > SERVICE_EQ_STEP_MAX) {
        p.OvraSurrendSW = kDefaultSurround;
        p.NoiseConcellationSW = kDefaultNoiseCancel;
        p.MicInValue = kDefaultMicLevel;
        p.MonitorValue = kDefaultMonitorLevel;
        p.MonitorSW = kDefaultMonitorSwitch;
        p.EqMode = kDefaultEqMode;
        memcpy(p.EqSlider, kEqPresets[kDefaultEqMode - 1], sizeof(p.EqSlider));
    }
    return 1;
}

int CompareProfiles(const _ProfileInfo& a, const _ProfileInfo& b)
{
    if (memcmp(a.KeyAssign, b.KeyAssign, sizeof(a.KeyAssign)) != 0)
        return CHANGE_BUTTONS;
    int mask = 0;
    if (wcscmp(a.CurrentProfileName, b.CurrentProfileName) != 0)
        mask |= CHANGE_PROFILE_NAME;
    const bool mouse = a.OFASensitivity != b.OFASensitivity || a.MouseSpeedX != b.MouseSpeedX ||
                       a.MouseSpeedY != b.MouseSpeedY || a.AccelerationEnabled != b.AccelerationEnabled ||
                       a.XYSensitivityEnabled != b.XYSensitivityEnabled || a.ANGLE != b.ANGLE ||
                       a.SNIPERENABLE != b.SNIPERENABLE || a.DPIENABLE != b.DPIENABLE ||
                       a.SNIPERXDPI != b.SNIPERXDPI || a.SNIPERYDPI != b.SNIPERYDPI || a.SNIPERDPI != b.SNIPERDPI ||
                       a.LIFT != b.LIFT || memcmp(a.DPIStageValue, b.DPIStageValue, 4 * sizeof(_DPIStage)) != 0;
    if (mouse)
        mask |= CHANGE_POLLING_OR_MOUSE;
    const bool lighting = a.LedState1 != b.LedState1 || a.FlashState1 != b.FlashState1 || a.LedSpeed != b.LedSpeed ||
                          a.LedColor != b.LedColor || memcmp(a.LedBColor, b.LedBColor, sizeof(a.LedBColor)) != 0 ||
                          memcmp(a.Led2Color, b.Led2Color, sizeof(a.Led2Color)) != 0 ||
                          memcmp(a.Led5Color, b.Led5Color, sizeof(a.Led5Color)) != 0 ||
                          memcmp(a.Led7Color, b.Led7Color, sizeof(a.Led7Color)) != 0 || a.LedState2 != b.LedState2 ||
                          a.FlashState2 != b.FlashState2 || a.LedColor2 != b.LedColor2;
    if (lighting)
        mask |= CHANGE_LIGHTING;
    return mask;
}

void CheckSettingBlock(_SettingBlock& block, BOOL reset)
{
    Repair(block.Profile, 0, SERVICE_PROFILE_MAX, 0, reset);
    Repair(block.MouseButtons, 1, 8, 8, reset);
    Repair(block.TrayEnabled, 0, 1, 1, reset);
    Repair(block.PollingRate, 0, 3, 2, reset);
    CheckProfileData(block.profile, 0, reset);
}

int ResetSettingBlock(_SettingBlock& block)
{
    memset(&block, 0, sizeof(block));
    CheckSettingBlock(block, TRUE);
    return 0;
}

int CompareSettingBlocks(const _SettingBlock& a, const _SettingBlock& b)
{
    int mask = 0;
    if (a.Profile != b.Profile)
        mask |= CHANGE_PROFILE_NUMBER;
    if (a.TrayEnabled != b.TrayEnabled)
        mask |= CHANGE_TRAY;
    if (a.PollingRate != b.PollingRate)
        mask |= CHANGE_POLLING_OR_MOUSE;
    return mask | CompareProfiles(a.profile, b.profile);
}
