// Resetting, repairing and comparing profiles; the module-wide blocks and lists.
#include "setting/store/ProfileRecords.h"
#include "setting/store/ProfileTables.h"

#include <cstring>
#include <cwchar>
#include <iterator>

_SettingBlock g_SettingBlock;
_SettingBlock g_SavedSettingBlock;
_ProfileListItem g_ProfileList[LIST_CAPACITY];
int g_nProfileListCount;
_EqListItem g_EqList[LIST_CAPACITY];
int g_nEqListCount;

namespace {

template <size_t N>
bool SameText(const WCHAR (&a)[N], const WCHAR (&b)[N])
{
    return wcsncmp(a, b, N) == 0;
}

template <size_t N>
bool SameInts(const int (&a)[N], const int (&b)[N])
{
    return memcmp(a, b, sizeof(a)) == 0;
}

// Field by field, so padding and what follows a terminator never count.
bool SameKeyAssign(const _KeyAssignInfo& a, const _KeyAssignInfo& b)
{
    return a.parameter == b.parameter && a.type == b.type && a.count == b.count
        && memcmp(a.keyData, b.keyData, sizeof(a.keyData)) == 0 && SameText(a.macroName, b.macroName)
        && SameText(a.picturePath, b.picturePath) && SameText(a.programPath, b.programPath);
}

}  // namespace

int ResetSettingBlock()
{
    g_SettingBlock = _SettingBlock();
    ApplyStoreRules(kSettingFile, kSettingFields, kSettingRangeRules, std::size(kSettingRangeRules), nullptr, 0,
                    g_SettingBlock, TRUE, 0);
    CheckProfileData(TRUE, g_SettingBlock.profile, 0);
    return 0;
}

int CheckProfileData(BOOL reset, _ProfileInfo& profile, int index)
{
    ApplyStoreRules(kProfileFile, kProfileFields, kProfileRangeRules, std::size(kProfileRangeRules), kProfileUnsetRules,
                    std::size(kProfileUnsetRules), profile, reset, index);

    for (int i = 0; i < DPI_STAGE_COUNT; ++i) {
        _DPIStage& stage = profile.DPIStageValue[i];
        if (reset || !StoreInRange(stage.x, kDpiStageXLowest, kDpiStageXHighest)) {
            stage.enabled = 1;
            stage.x = kDefaultDpiStage[i];
            stage.y = kDefaultDpiStage[i];
        }
    }

    for (int i = 0; i < KEY_BUTTON_COUNT; ++i) {
        _KeyAssignInfo& key = profile.KeyAssign[i];
        if (reset || key.type == KEY_TYPE_NOT_SET) {
            key.type = kDefaultKeyType[i];
            key.count = 0;
            memset(key.keyData, 0, sizeof(key.keyData));
            memset(key.macroName, 0, sizeof(key.macroName));
        }
    }

    // The audio group is judged by its first band alone.
    if (reset || !StoreInRange(profile.EqSlider[0], 0, EQ_STEP_MAX)) {
        profile.MicInValue = kDefaultMicInValue;
        profile.MonitorValue = kDefaultMonitorValue;
        profile.OvraSurrendSW = kDefaultOvraSurrendSW;
        profile.NoiseConcellationSW = kDefaultNoiseConcellationSW;
        profile.MonitorSW = kDefaultMonitorSW;
        profile.EqMode = kDefaultEqMode;
        memcpy(profile.EqSlider, kEqPresets[kDefaultEqMode - 1], sizeof(profile.EqSlider));
    }
    return 1;
}

int CompareProfiles(const _ProfileInfo& a, const _ProfileInfo& b)
{
    for (int i = 0; i < KEY_BUTTON_COUNT; ++i) {
        if (!SameKeyAssign(a.KeyAssign[i], b.KeyAssign[i]))
            return PROFILE_DIFF_KEYS;
    }

    int mask = 0;
    if (!SameText(a.CurrentProfileName, b.CurrentProfileName))
        mask |= PROFILE_DIFF_NAME;

    bool mouse = a.OFASensitivity != b.OFASensitivity || a.MouseSpeedX != b.MouseSpeedX
        || a.MouseSpeedY != b.MouseSpeedY || a.AccelerationEnabled != b.AccelerationEnabled
        || a.XYSensitivityEnabled != b.XYSensitivityEnabled || a.ANGLE != b.ANGLE || a.SNIPERENABLE != b.SNIPERENABLE
        || a.DPIENABLE != b.DPIENABLE || a.SNIPERXDPI != b.SNIPERXDPI || a.SNIPERYDPI != b.SNIPERYDPI
        || a.SNIPERDPI != b.SNIPERDPI || a.LIFT != b.LIFT;
    for (int i = 0; i < 4; ++i) {
        const _DPIStage& sa = a.DPIStageValue[i];
        const _DPIStage& sb = b.DPIStageValue[i];
        mouse = mouse || sa.enabled != sb.enabled || sa.x != sb.x || sa.y != sb.y;
    }
    if (mouse)
        mask |= PROFILE_DIFF_MOUSE;

    const bool lighting = a.LedState1 != b.LedState1 || a.LedSpeed != b.LedSpeed || a.LedColor != b.LedColor
        || !SameInts(a.LedBColor, b.LedBColor) || !SameInts(a.Led2Color, b.Led2Color)
        || !SameInts(a.Led5Color, b.Led5Color) || !SameInts(a.Led7Color, b.Led7Color) || a.FlashState1 != b.FlashState1
        || a.LedState2 != b.LedState2 || a.LedColor2 != b.LedColor2 || a.FlashState2 != b.FlashState2;
    if (lighting)
        mask |= PROFILE_DIFF_LIGHTING;
    return mask;
}
