// The settings page's profiles and presets: the two drop-downs and their picks, the preset buttons, the
// apply with its loading dialog, and the service's reload and apply-done notices.
#include "public/ProgramMessages.h"
#include "public/StoreText.h"
#include "setting/controls/MacroNameMenu.h"
#include "setting/dialogs/WarningDlg.h"
#include "setting/page/AudioView.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/PageModule.h"
#include "setting/page/ProfileRules.h"
#include "setting/page/resource.h"
#include "setting/store/ProfileStore.h"

namespace {

constexpr int kNameTextX = 5;  // offset of a name on the drop-down buttons
constexpr int kNameTextY = 4;
constexpr int kNameListMode = 2;
constexpr int kPresetPictureVariant = 1;
constexpr int kAskStyle = 9;
constexpr int kDeleteStyle = 3;
constexpr WCHAR kDeleteQuestion[] = L"Are you sure you want to delete";

// The name of a picked row; FALSE for a row the list does not hold.
BOOL NameAt(const CStringList& names, WPARAM row, CString& name)
{
    if (row >= static_cast<WPARAM>(names.GetCount()))
        return FALSE;
    POSITION position = names.FindIndex(static_cast<INT_PTR>(row));
    if (!position)
        return FALSE;
    name = names.GetAt(position);
    return TRUE;
}

}  // namespace

void CDTCfgDlg::SaveSettings(BOOL ask)
{
    const int mask = SettingsChangeMask(g_SettingBlock, g_SavedSettingBlock);
    if (mask == 0) {
        EnableButton(BTN_APPLY, TRUE);
        EnableButton(BTN_OK, TRUE);
    }
    if (ask) {
        if ((mask & ~SETTINGS_DIFF_MODE) == 0)
            return;
        CWarningDlg question(this, L"", L"", kAskStyle);
        if (question.DoModal() == IDCANCEL) {
            g_SettingBlock = g_SavedSettingBlock;
            return;
        }
    }
    const int entry = FindProfileListEntry(g_SettingBlock.profile.CurrentProfileName);
    if (entry != -1)
        SetModeProfile(g_SettingBlock.Profile, entry);
    WriteSettings(g_SettingBlock);
    if (::FindWindowW(nullptr, TITLE_HID_SERVICE))
        RunLoadingDialog(0);
    // The service's answer enables them too; without one (no service, a silent one) they stay usable.
    EnableButton(BTN_APPLY, TRUE);
    EnableButton(BTN_OK, TRUE);
    if (m_hWnd)
        SetFocus();
    g_SavedSettingBlock = g_SettingBlock;
}

LRESULT CDTCfgDlg::OnReloadProfile(WPARAM, LPARAM)
{
    int mode = GetCurrentProfileIndex();
    if (static_cast<unsigned>(mode) > 5)
        mode = 0;
    g_SettingBlock.Profile = mode;
    g_SavedSettingBlock.Profile = mode;
    return 0;
}

LRESULT CDTCfgDlg::OnApplyDone(WPARAM, LPARAM)
{
    EnableButton(BTN_APPLY, TRUE);
    EnableButton(BTN_OK, TRUE);
    return 0;
}

void CDTCfgDlg::RunProfileManager()
{
    OpenProfileManager();
    // The manager protects only the saved profile from deletion: a picked, unapplied profile it deleted
    // would be written back unlisted by the next OK, so the saved block's profile takes its place.
    if (FindProfileListEntry(g_SettingBlock.profile.CurrentProfileName) == -1
        && FindProfileListEntry(g_SavedSettingBlock.profile.CurrentProfileName) != -1) {
        LoadProfile(g_SavedSettingBlock.profile.CurrentProfileName);
        m_buttons[BTN_PROFILE].SetButtonText(g_SettingBlock.profile.CurrentProfileName, kNameTextX, kNameTextY);
    }
}

void CDTCfgDlg::LoadProfile(LPCWSTR name)
{
    CString path;
    if (GetProfileFilePath(name, path))
        ReadProfileFile(path, g_SettingBlock.profile);
    CheckProfileData(FALSE, g_SettingBlock.profile, 0);
    RefreshControls();
    LoadProfilePicture();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDTCfgDlg::LoadEqPreset(LPCWSTR name)
{
    _ProfileInfo preset = g_SettingBlock.profile;
    CString path;
    if (!GetEqualizerFilePath(name, path))
        return;
    ReadEqBands(path, preset);
    for (int band = 0; band < EQ_BAND_COUNT; ++band) {
        const int step = preset.EqSlider[band];
        if (!IsPresetBandAccepted(step))
            continue;
        // As a move of the band's slider: stored, posted with the echo flag, the buttons in manual mode.
        SetSliderPos(SLIDER_EQ_FIRST + band, step);
        SendMessage(WM_USER_SLIDER_MOVED, static_cast<WPARAM>(step), SLIDER_EQ_FIRST + band);
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDTCfgDlg::OpenNameList(int button, CStringList& names)
{
    if (names.IsEmpty())
        return;
    CMacroNameMenu*& popup = SharedPopupList();
    if (popup) {
        if (popup->m_hWnd)
            popup->DestroyWindow();
        delete popup;
        popup = nullptr;
        return;
    }
    CRect rect;
    m_buttons[button].GetClientRect(&rect);
    m_buttons[button].ClientToScreen(&rect);
    popup = new CMacroNameMenu(this);
    popup->m_listMode = kNameListMode;
    popup->m_names = &names;
    popup->m_x = rect.left + 1;
    popup->m_y = rect.bottom;
    if (button == BTN_EQ_NAME)
        popup->m_pictureVariant = kPresetPictureVariant;
    if (popup->Create(IDD_MACRO_NAME_POPUP, nullptr))
        popup->ShowWindow(SW_SHOW);
    SetFocus();
}

void CDTCfgDlg::OnProfileButton(int)
{
    if (m_popupWasOpen)
        return;
    m_profileListMode = TRUE;
    m_profileNames.RemoveAll();
    const int count = ClampListCount(GetProfileListCount());
    for (int entry = 0; entry < count; ++entry) {
        _ProfileListItem item = {};
        GetProfileListItem(entry, item);
        m_profileNames.AddTail(item.ProfileName);
    }
    OpenNameList(BTN_PROFILE, m_profileNames);
}

void CDTCfgDlg::OnEqNameButton(int)
{
    if (m_popupWasOpen)
        return;
    m_presetListMode = TRUE;
    m_profileListMode = FALSE;
    // The module-wide list is empty after every start: it is read afresh for each opening.
    m_presetNames.RemoveAll();
    const int count = LoadEqList();
    for (int entry = 0; entry < count; ++entry)
        m_presetNames.AddTail(g_EqList[entry].EqualizerName);
    OpenNameList(BTN_EQ_NAME, m_presetNames);
}

LRESULT CDTCfgDlg::OnMenuSelect(WPARAM row, LPARAM)
{
    CString name;
    if (m_profileListMode) {
        if (NameAt(m_profileNames, row, name))
            PickProfile(name);
    } else if (m_presetListMode) {
        if (NameAt(m_presetNames, row, name))
            PickEqPreset(name);
    }
    return 0;
}

void CDTCfgDlg::PickProfile(const CString& name)
{
    CBitmapBtn& button = m_buttons[BTN_PROFILE];
    button.SetButtonText(name, kNameTextX, kNameTextY);
    if (button.m_hWnd)
        button.Invalidate(TRUE);
    LoadProfile(name);
    if (g_SettingBlock.Profile != 0) {
        SaveSettings(TRUE);
        g_SettingBlock.Profile = 0;
        m_keySubView = KEY_SUBVIEW_A;
        RefreshControls();
        button.SetButtonText(g_SettingBlock.profile.CurrentProfileName, kNameTextX, kNameTextY);
    }
}

void CDTCfgDlg::PickEqPreset(const CString& name)
{
    // A name that does not fit EqManualname would be cut into another preset's name.
    if (!IsPresetNameAccepted(name))
        return;
    CBitmapBtn& button = m_buttons[BTN_EQ_NAME];
    button.SetButtonText(name, kNameTextX, kNameTextY);
    m_presetNameEdit.SetWindowText(name);
    if (button.m_hWnd)
        button.Invalidate(TRUE);
    SetButtonOn(BTN_NEW_PRESET, 0);
    CopyToField(g_SettingBlock.profile.EqManualname, name);
    LoadEqPreset(name);
}

void CDTCfgDlg::OnNewPresetButton(int)
{
    m_buttons[BTN_NEW_PRESET].ShowWindow(SW_HIDE);
    m_presetNameEdit.SetWindowText(L"");
    m_presetNameEdit.ShowWindow(SW_SHOW);
    m_presetNameEdit.SetFocus();
}

void CDTCfgDlg::OnSavePresetButton(int)
{
    const int count = LoadEqList();
    CString text;
    m_presetNameEdit.GetWindowText(text);
    // A typed name that is no safe file name is refused before anything is written.
    if (!text.IsEmpty() && IsPresetNameAccepted(text)) {
        const int match = FindEqListEntry(g_EqList, count, text);
        if (match != -1 || count < LIST_CAPACITY) {
            _ProfileInfo& profile = g_SettingBlock.profile;
            m_lastPresetName = text;
            memcpy(m_lastPresetBands, profile.EqSlider, sizeof(m_lastPresetBands));
            CopyToField(profile.EqManualname, text);
            m_buttons[BTN_EQ_NAME].SetButtonText(text, kNameTextX, kNameTextY);
            _EqListItem item = {};
            CopyToField(item.EqualizerName, text);
            memcpy(item.EqSlider, profile.EqSlider, sizeof(item.EqSlider));
            // Another letter case is the same preset: it keeps its place under the new spelling.
            item.EqualizerID = match != -1 ? match : count;
            SetEqListItem(item.EqualizerID, item);
            if (match == -1)
                SetEqListCount(count + 1);
            SetButtonOn(BTN_NEW_PRESET, 0);
        }
    }
    m_buttons[BTN_NEW_PRESET].ShowWindow(SW_SHOW);
    m_presetNameEdit.ShowWindow(SW_HIDE);
}

void CDTCfgDlg::OnDeletePresetButton(int)
{
    const int count = LoadEqList();
    CString text;
    m_presetNameEdit.GetWindowText(text);
    const int match = text.IsEmpty() ? -1 : FindEqListEntry(g_EqList, count, text);
    if (match != -1) {
        CWarningDlg question(this, L"", kDeleteQuestion, kDeleteStyle);
        if (question.DoModal() == IDOK) {
            CString path;
            if (GetEqualizerFilePath(g_EqList[match].EqualizerName, path))
                ::DeleteFileW(path);
            SetEqListCount(count - 1);
            for (int entry = match + 1; entry < count; ++entry) {
                _EqListItem item = g_EqList[entry];
                item.EqualizerID = entry - 1;
                SetEqListItem(entry - 1, item);
            }
            LoadEqList();
            g_SettingBlock.profile.EqManualname[0] = L'\0';
            m_buttons[BTN_EQ_NAME].SetButtonText(L"", kNameTextX, kNameTextY);
            m_presetNameEdit.SetWindowText(L"");
        }
    }
    m_buttons[BTN_NEW_PRESET].ShowWindow(SW_SHOW);
    m_presetNameEdit.ShowWindow(SW_HIDE);
}
