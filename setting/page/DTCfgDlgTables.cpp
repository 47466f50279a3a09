// The settings page's button dispatch tables, keyed by sender, and the buttons of each view.
#include "setting/page/DTCfgDlg.h"

// clang-format off
const CDTCfgDlg::CommandRow CDTCfgDlg::kFirstDispatch[] = {
    {BTN_NEXT_DEVICE,      &CDTCfgDlg::OnNextDevice,         0},
    {BTN_PREVIOUS_DEVICE,  &CDTCfgDlg::OnPreviousDevice,     0},
    {BTN_OK,               &CDTCfgDlg::OnOkButton,           0},
    {BTN_CANCEL,           &CDTCfgDlg::OnCancelButton,       0},
    {BTN_PROFILE_MANAGER,  &CDTCfgDlg::OnProfileManager,     0},
    {BTN_APPLY,            &CDTCfgDlg::OnApplyButton,        0},
    {BTN_EQ_NAME,          &CDTCfgDlg::OnEqNameButton,       0},
    {BTN_NEW_PRESET,       &CDTCfgDlg::OnNewPresetButton,    0},
    {BTN_SAVE_PRESET,      &CDTCfgDlg::OnSavePresetButton,   0},
    {BTN_DELETE_PRESET,    &CDTCfgDlg::OnDeletePresetButton, 0},
    {BTN_PROFILE,          &CDTCfgDlg::OnProfileButton,      0},
    {BTN_WEB_SITE,         &CDTCfgDlg::OnWebSite,            0},
    {BTN_MINIMIZE,         &CDTCfgDlg::OnMinimize,           0},
    {BTN_CLOSE,            &CDTCfgDlg::OnCancelButton,       0},
};
const int CDTCfgDlg::kFirstDispatchCount = sizeof(kFirstDispatch) / sizeof(kFirstDispatch[0]);

const CDTCfgDlg::CommandRow CDTCfgDlg::kSecondDispatch[] = {
    {BTN_AUDIO_TAB,            &CDTCfgDlg::OnAudioTab,       0},
    {BTN_LIGHTING_TAB,         &CDTCfgDlg::OnLightingTab,    0},
    {BTN_KEY_TAB_A,            &CDTCfgDlg::OnKeyTab,         KEY_SUBVIEW_A},
    {BTN_KEY_TAB_B,            &CDTCfgDlg::OnKeyTab,         KEY_SUBVIEW_B},
    {BTN_SURROUND_ON,          &CDTCfgDlg::OnSurround,       1},
    {BTN_SURROUND_OFF,         &CDTCfgDlg::OnSurround,       0},
    {BTN_NOISE_CANCEL_ON,      &CDTCfgDlg::OnNoiseCancel,    1},
    {BTN_NOISE_CANCEL_OFF,     &CDTCfgDlg::OnNoiseCancel,    0},
    {BTN_MONITOR_MUTE,         &CDTCfgDlg::OnMonitorMute,    0},
    {BTN_EQ_PRESET_1,          &CDTCfgDlg::OnEqPresetButton, 1},
    {BTN_EQ_PRESET_1 + 1,      &CDTCfgDlg::OnEqPresetButton, 2},
    {BTN_EQ_PRESET_1 + 2,      &CDTCfgDlg::OnEqPresetButton, 3},
    {BTN_EQ_PRESET_1 + 3,      &CDTCfgDlg::OnEqPresetButton, 4},
    {BTN_EQ_PRESET_1 + 4,      &CDTCfgDlg::OnEqPresetButton, 5},
    {BTN_EQ_PRESET_1 + 5,      &CDTCfgDlg::OnEqPresetButton, 6},
    {BTN_EQ_PRESET_1 + 6,      &CDTCfgDlg::OnEqPresetButton, 7},
    {BTN_EQ_PRESET_1 + 7,      &CDTCfgDlg::OnEqPresetButton, 8},
    {BTN_EQ_PRESET_1 + 8,      &CDTCfgDlg::OnEqPresetButton, 9},
    {BTN_EQ_PRESET_1 + 9,      &CDTCfgDlg::OnEqPresetButton, 10},
    {BTN_EQ_PRESET_1 + 10,     &CDTCfgDlg::OnEqPresetButton, 11},
    {BTN_EQ_PRESET_1 + 11,     &CDTCfgDlg::OnEqPresetButton, 12},
    {BTN_EQ_MANUAL,            &CDTCfgDlg::OnEqManual,       0},
    {BTN_LIGHTING_MODE_1,      &CDTCfgDlg::OnLightingMode,   1},
    {BTN_LIGHTING_MODE_1 + 1,  &CDTCfgDlg::OnLightingMode,   2},
    {BTN_LIGHTING_MODE_1 + 2,  &CDTCfgDlg::OnLightingMode,   3},
    {BTN_LIGHTING_MODE_1 + 3,  &CDTCfgDlg::OnLightingMode,   4},
    {BTN_LIGHTING_MODE_1 + 4,  &CDTCfgDlg::OnLightingMode,   5},
    {BTN_LIGHTING_MODE_1 + 5,  &CDTCfgDlg::OnLightingMode,   6},
};
const int CDTCfgDlg::kSecondDispatchCount = sizeof(kSecondDispatch) / sizeof(kSecondDispatch[0]);

const CDTCfgDlg::ButtonRange CDTCfgDlg::kAudioButtons[] = {
    {BTN_SURROUND_ON, BTN_NEW_PRESET},
    {BTN_SAVE_PRESET, BTN_DELETE_PRESET},
};
const int CDTCfgDlg::kAudioButtonRangeCount = sizeof(kAudioButtons) / sizeof(kAudioButtons[0]);

const CDTCfgDlg::ButtonRange CDTCfgDlg::kLightingButtons[] = {
    {BTN_LIGHTING_MODE_1, BTN_LIGHTING_MODE_6},
    {BTN_LIGHTING_LABEL_1, BTN_LIGHTING_LABEL_3},
    {BTN_PRESET_COLOUR_1, BTN_PRESET_COLOUR_10},
    {BTN_COLOUR_FRAME_1, BTN_COLOUR_FRAME_6},
};
const int CDTCfgDlg::kLightingButtonRangeCount = sizeof(kLightingButtons) / sizeof(kLightingButtons[0]);

const CDTCfgDlg::ButtonRange CDTCfgDlg::kKeyButtons[] = {
    {BTN_KEY_TAB_A, BTN_KEY_TAB_B},
    {BTN_KEY_DROP, BTN_KEY_DROP},
};
const int CDTCfgDlg::kKeyButtonRangeCount = sizeof(kKeyButtons) / sizeof(kKeyButtons[0]);
// clang-format on
