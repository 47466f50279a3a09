// Range repair and comparison of profiles and settings blocks.
#include "pelkohid_win8/ProfileData.h"

#include "pelkohid_win8/ServiceTables.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

int EventsInUse(const _KeyAssignInfo& key)
{
    return std::min<int>(key.count, SERVICE_MAX_EVENTS);
}

int CheckProfileData(_ProfileInfo& p, int /*index*/, BOOL reset)
{
    // Every profile index has the same default colours here.
    ApplyStoreRules(kProfileFile, kProfileFields, kProfileRangeRules, std::size(kProfileRangeRules), kProfileUnsetRules,
                    std::size(kProfileUnsetRules), p, reset, 0);
    for (int s = 0; s < DPI_STAGE_COUNT; ++s) {
        _DPIStage& stage = p.DPIStageValue[s];
        if (reset || !StoreInRange(stage.x, kDpiStageXLowest, kDpiStageXHighest)) {
            stage.enabled = 1;
            stage.x = kDefaultDpiStage[s];
            stage.y = kDefaultDpiStage[s];
        }
    }
    for (int b = 0; b < KEY_BUTTON_COUNT; ++b) {
        _KeyAssignInfo& key = p.KeyAssign[b];
        if (reset || key.type == KEY_TYPE_NOT_SET) {
            key.type = kDefaultKeyType[b];
            key.count = 0;
            memset(key.events, 0, sizeof(key.events));
            memset(key.macroName, 0, sizeof(key.macroName));
        }
    }
    // Only band 1 is tested: a profile without audio keys reads -1 there.
    if (reset || static_cast<unsigned>(p.EqSlider[0]) > EQ_STEP_MAX) {
        p.OvraSurrendSW = kDefaultOvraSurrendSW;
        p.NoiseConcellationSW = kDefaultNoiseConcellationSW;
        p.MicInValue = kDefaultMicInValue;
        p.MonitorValue = kDefaultMonitorValue;
        p.MonitorSW = kDefaultMonitorSW;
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
    const bool mouse = a.OFASensitivity != b.OFASensitivity || a.MouseSpeedX != b.MouseSpeedX
        || a.MouseSpeedY != b.MouseSpeedY || a.AccelerationEnabled != b.AccelerationEnabled
        || a.XYSensitivityEnabled != b.XYSensitivityEnabled || a.ANGLE != b.ANGLE || a.SNIPERENABLE != b.SNIPERENABLE
        || a.DPIENABLE != b.DPIENABLE || a.SNIPERXDPI != b.SNIPERXDPI || a.SNIPERYDPI != b.SNIPERYDPI
        || a.SNIPERDPI != b.SNIPERDPI || a.LIFT != b.LIFT
        || memcmp(a.DPIStageValue, b.DPIStageValue, 4 * sizeof(_DPIStage)) != 0;
    if (mouse)
        mask |= CHANGE_POLLING_OR_MOUSE;
    const bool lighting = a.LedState1 != b.LedState1 || a.FlashState1 != b.FlashState1 || a.LedSpeed != b.LedSpeed
        || a.LedColor != b.LedColor || memcmp(a.LedBColor, b.LedBColor, sizeof(a.LedBColor)) != 0
        || memcmp(a.Led2Color, b.Led2Color, sizeof(a.Led2Color)) != 0
        || memcmp(a.Led5Color, b.Led5Color, sizeof(a.Led5Color)) != 0
        || memcmp(a.Led7Color, b.Led7Color, sizeof(a.Led7Color)) != 0 || a.LedState2 != b.LedState2
        || a.FlashState2 != b.FlashState2 || a.LedColor2 != b.LedColor2;
    if (lighting)
        mask |= CHANGE_LIGHTING;
    return mask;
}

void CheckSettingBlock(_SettingBlock& block, BOOL reset)
{
    ApplyStoreRules(kSettingFile, kSettingFields, kSettingRangeRules, std::size(kSettingRangeRules), nullptr, 0, block,
                    reset, 0);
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
