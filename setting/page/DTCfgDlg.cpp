// The settings page: its life from creation to destruction, the views, the button dispatch, the audio view.
#include "setting/page/DTCfgDlg.h"

#include "public/IniFile.h"
#include "public/ProgramMessages.h"
#include "public/SkinItem.h"
#include "setting/controls/MacroNameMenu.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/dialogs/WarningDlg.h"
#include "setting/page/AudioView.h"
#include "setting/page/PageModule.h"
#include "setting/page/resource.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"

#include <gdiplus.h>
#include <shellapi.h>

namespace {

// Module-wide values of the page (one page per library).
CMacroNameMenu* g_popupList = nullptr;  // the shared popup list, at most one
BOOL g_restoreOnRefresh = FALSE;        // the next refresh sends the saved block
BOOL g_dragging = FALSE;                // set by a press on the page, cleared by its release
bool g_eqEcho = false;                  // the page posted a band: the next band report is its echo
BOOL g_manualNameMissing = FALSE;       // the manual curve's preset file is no longer listed

constexpr int kProfilePictureWidth = 197;
constexpr int kProfilePictureHeight = 135;
constexpr WCHAR kDefaultProfilePicture[] = L"Link picture-1.jpg";

BOOL ShellOpen(LPCWSTR target)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error box of the shell's own: a missing program is skipped as a missing window is.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target;
    info.nShow = SW_SHOW;
    return ::ShellExecuteExW(&info);
}

ShellOpenFunction g_shellOpen = ShellOpen;

// Closes and deletes the shared popup list; TRUE when one was open.
BOOL ClosePopupList()
{
    if (!g_popupList)
        return FALSE;
    if (g_popupList->m_hWnd)
        g_popupList->DestroyWindow();
    delete g_popupList;
    g_popupList = nullptr;
    return TRUE;
}

BOOL PostToService(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return PostToWindowTitled(TITLE_HID_SERVICE, message, wParam, lParam);
}

// The module folder without its final backslash, then "\" and the file.
CString ModuleProgram(LPCWSTR file)
{
    CString folder = ModuleFolder();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\')
        folder = folder.Left(folder.GetLength() - 1);
    CString path;
    path.Format(L"%s\\%s", static_cast<LPCWSTR>(folder), file);
    return path;
}

CString SkinFile(LPCWSTR name)
{
    return CString(ModuleFolder()) + L"skins\\" + name;
}

// The manual curve's name among config.ini's equaliser preset list, compared exactly.
BOOL IsEqPresetListed(LPCWSTR name)
{
    const int count = GetEqListCount();
    for (int entry = 0; entry < count && entry < LIST_CAPACITY; ++entry) {
        _EqListItem item = {};
        GetEqListItem(entry, item);
        if (wcscmp(item.EqualizerName, name) == 0)
            return TRUE;
    }
    return FALSE;
}

// Only web addresses are opened: an address from a file must not start a program.
BOOL IsWebAddress(const CString& address)
{
    return _wcsnicmp(address, L"https://", 8) == 0 || _wcsnicmp(address, L"http://", 7) == 0;
}

void DeletePicture(Gdiplus::Bitmap*& picture)
{
    delete picture;
    picture = nullptr;
}

}  // namespace

CMacroNameMenu*& SharedPopupList()
{
    return g_popupList;
}

void SetShellOpenFunction(ShellOpenFunction function)
{
    g_shellOpen = function ? function : ShellOpen;
}

BEGIN_MESSAGE_MAP(CDTCfgDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_MESSAGE(WM_USER_CLREDIT_KEY, OnClrEditKey)
ON_WM_DESTROY()
ON_WM_CREATE()
ON_WM_TIMER()
ON_MESSAGE(WM_KALVOR_AUDIO_STATE, OnAudioState)
ON_MESSAGE(WM_KALVOR_EQ_STATE, OnEqState)
ON_MESSAGE(WM_USER_SLIDER_MOVED, OnSliderMoved)
ON_MESSAGE(0x3400, OnIgnored)
ON_MESSAGE(WM_KALVOR_RELOAD_PROFILE, OnReloadProfile)
ON_MESSAGE(WM_KALVOR_SHOW_WARNING, OnShowWarning)
ON_MESSAGE(WM_KALVOR_DEVICE_PLUG, OnDevicePlug)
ON_MESSAGE(WM_KALVOR_APPLY_DONE, OnApplyDone)
ON_MESSAGE(WM_USER_BTN_DROP_FUNCTION, OnBtnDropFunction)
ON_MESSAGE(0x704, OnIgnored)
ON_MESSAGE(WM_USER_BTN_DRAG_START, OnBtnDragStart)
ON_MESSAGE(WM_USER_BTN_DRAG_OVER, OnBtnDragOver)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDTCfgDlg::CDTCfgDlg() : CDialog(IDD_SETTING_PAGE)
{
    g_SettingBlock = _SettingBlock();
    g_SavedSettingBlock = _SettingBlock();
    m_font.CreateFont(12, 0, 0, 0, 500, FALSE, FALSE, FALSE, 1, 0, 0, 6, 14, L"Tahoma");
    m_icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_PAGE));
}

CDTCfgDlg::~CDTCfgDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

void CDTCfgDlg::SetPrevNextDevice(LPCWSTR previous, LPCWSTR next)
{
    m_previous = previous ? previous : L"";
    m_next = next ? next : L"";
    if (!m_hWnd)
        return;
    m_buttons[BTN_PREVIOUS_DEVICE].SetTooltipText(m_previous);
    m_buttons[BTN_NEXT_DEVICE].SetTooltipText(m_next);
    EnableButton(BTN_PREVIOUS_DEVICE, !m_previous.IsEmpty());
    EnableButton(BTN_NEXT_DEVICE, !m_next.IsEmpty());
}

int CDTCfgDlg::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    CreateSkinControls();
    if (m_mask.m_hObject) {
        if (HRGN region = BitmapToRegion(static_cast<HBITMAP>(m_mask.m_hObject)))
            ::SetWindowRgn(m_hWnd, region, TRUE);
    }
    g_nEqListCount = 0;
    memset(g_EqList, 0, sizeof(g_EqList));
    return 0;
}

BOOL CDTCfgDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    // The page fills the host window's client area.
    RECT client = {};
    if (HWND parent = ::GetParent(m_hWnd))
        ::GetClientRect(parent, &client);
    SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);

    GetDataFolder();
    CreateDefaultFiles();
    if (GetPlugState() != 1) {
        // Without the headset the launcher closes; the start-up still runs to its end meanwhile.
        ShowWarning(L"10", 6);
        EndDialog(IDOK);
        ::PostMessageW(::GetParent(m_hWnd), WM_CLOSE, 0, 0);
    }
    OnDevicePlug();
    LoadSettings();
    // The service is asked for its state only after the refresh below has sent it the profile: answers
    // that arrived before would bring the driver's older state into the working profile.
    ShowPage(VIEW_AUDIO, FALSE);
    m_buttons[BTN_PROFILE].SetButtonText(g_SettingBlock.profile.CurrentProfileName, 5, 4);
    m_imageList.Create(20, 85, ILC_COLOR | ILC_MASK, 0, 0);
    SetWindowText(TITLE_SETTINGS_PAGE);
    if (!::FindWindowW(nullptr, TITLE_HID_SERVICE))
        g_shellOpen(ModuleProgram(FILE_HID_SERVICE));
    LoadProfilePicture();
    RefreshControls();
    PostToService(WM_KALVOR_QUERY_AUDIO_STATE);
    g_SavedSettingBlock = g_SettingBlock;
    return TRUE;
}

void CDTCfgDlg::LoadProfilePicture()
{
    // A refused picture name counts as none.
    CString path;
    const LPCWSTR icon = g_SettingBlock.profile.ProfileIcon;
    if (!icon[0] || !GetPictureFilePath(icon, path))
        GetPictureFilePath(kDefaultProfilePicture, path);
    m_profilePicturePath = path;
    m_profilePicture.DeleteObject();
    m_profilePictureSize = CSize(0, 0);
    if (!path.IsEmpty())
        LoadPictureFile(path, m_profilePicture, m_profilePictureSize);
}

LRESULT CDTCfgDlg::OnDevicePlug(WPARAM, LPARAM)
{
    if (GetPlugState() == 1 && !::FindWindowW(nullptr, TITLE_TRAY))
        g_shellOpen(ModuleProgram(FILE_TRAY));
    return 0;
}

void CDTCfgDlg::LoadSettings()
{
    ResetSettingBlock();
    ReadSettings();
    _SettingBlock& block = g_SettingBlock;
    if (static_cast<unsigned>(block.Profile) > 5)
        block.Profile = 0;
    if (block.MouseButtons == 0 || static_cast<unsigned>(block.MouseButtons) > 8)
        block.MouseButtons = 8;
    if (block.TrayEnabled != 0 && block.TrayEnabled != 1)
        block.TrayEnabled = 1;
    if (static_cast<unsigned>(block.PollingRate) > 3)
        block.PollingRate = 2;
    CheckProfileData(FALSE, block.profile, 0);
    g_SavedSettingBlock = g_SettingBlock;
}

void CDTCfgDlg::RefreshControls()
{
    SetPrevNextDevice(m_previous, m_next);
    SelectLightingState(g_SettingBlock.profile.LedState1 - 1);
    if (g_restoreOnRefresh) {
        g_restoreOnRefresh = FALSE;
        SendProfileToDevice(g_SavedSettingBlock);
    } else {
        SendProfileToDevice(g_SettingBlock);
    }
    UpdateLightingPreview();
    if (m_view == VIEW_LIGHTING) {
        ForgetLightingState();
        SelectLightingState(g_SettingBlock.profile.LedState1 - 1);
        SetButtonOn(BTN_LIGHTING_TAB, 1);
        SetButtonOn(BTN_AUDIO_TAB, 0);
        UpdateLightingPreview();
    }
}

void CDTCfgDlg::ShowPage(int view, BOOL query)
{
    ShowButtons(kKeyButtons, kKeyButtonRangeCount, view == VIEW_KEYS);
    ShowButtons(kAudioButtons, kAudioButtonRangeCount, view == VIEW_AUDIO);
    ShowSliders(view == VIEW_AUDIO);
    m_presetNameEdit.ShowWindow(SW_HIDE);
    m_presetNameEdit.SetWindowText(L"");
    if (query)
        PostToService(WM_KALVOR_QUERY_AUDIO_STATE);
    const BOOL lighting = view == VIEW_LIGHTING;
    ShowButtons(kLightingButtons, kLightingButtonRangeCount, lighting);
    for (CBitmapBtn3& field : m_colourFields)
        field.ShowWindow(lighting ? SW_SHOW : SW_HIDE);
    for (CClrEdit& edit : m_colourEdits)
        edit.ShowWindow(lighting ? SW_SHOW : SW_HIDE);
    ShowMarkers(lighting);
    for (int mode = 0; mode < 6; ++mode) {
        if (m_buttons[BTN_LIGHTING_MODE_1 + mode].m_on)
            SelectLightingState(mode);
    }
    if (view == VIEW_KEYS) {
        SetButtonOn(BTN_AUDIO_TAB, 0);
        SetButtonOn(BTN_LIGHTING_TAB, 0);
    } else if (view == VIEW_AUDIO) {
        SetButtonOn(BTN_AUDIO_TAB, 1);
        SetButtonOn(BTN_LIGHTING_TAB, 0);
    } else if (lighting) {
        ForgetLightingState();
        SelectLightingState(g_SettingBlock.profile.LedState1 - 1);
        SetButtonOn(BTN_AUDIO_TAB, 0);
        SetButtonOn(BTN_LIGHTING_TAB, 1);
        UpdateLightingPreview();
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CDTCfgDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const HWND sender = reinterpret_cast<HWND>(lParam);
    const BOOL popupWasOpen = ClosePopupList();
    if (sender && sender == m_dragStartButton) {
        // The click that ends a drag is no command.
        m_dragStartButton = nullptr;
        return TRUE;
    }
    m_popupWasOpen = popupWasOpen;
    if (sender) {
        for (int row = 0; row < kFirstDispatchCount; ++row) {
            if (m_buttons[kFirstDispatch[row].sender].m_hWnd == sender) {
                (this->*kFirstDispatch[row].action)(kFirstDispatch[row].argument);
                break;
            }
        }
        bool matched = false;
        for (int row = 0; row < kSecondDispatchCount && !matched; ++row) {
            if (m_buttons[kSecondDispatch[row].sender].m_hWnd == sender) {
                (this->*kSecondDispatch[row].action)(kSecondDispatch[row].argument);
                matched = true;
            }
        }
        for (int field = 0; field < COLOUR_FIELD_COUNT && !matched; ++field) {
            if (m_colourFields[field].m_hWnd == sender) {
                OnColourField(field);
                matched = true;
            }
        }
        for (int index = 0; index < 10; ++index) {
            if (m_buttons[BTN_PRESET_COLOUR_1 + index].m_hWnd == sender)
                OnPresetColour(index);
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDTCfgDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape skip the dialog's key handling, so they neither press a button nor end the page;
    // the launcher's own pre-translation then swallows them.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return FALSE;
    if (msg->message == WM_KEYUP)
        SetTimer(TIMER_COLOUR_EDIT, COLOUR_EDIT_DELAY_MS);
    if (msg->message == WM_KALVOR_APPLY_PROFILE)
        EndProfileButtonWait();
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CDTCfgDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER_MENU_SELECT)
        OnMenuSelect(wParam, lParam);
    return CDialog::DefWindowProc(message, wParam, lParam);
}

Gdiplus::Bitmap* CDTCfgDlg::BackgroundOf(int view) const
{
    switch (view) {
    case VIEW_KEYS_ALTERNATE:
        return m_backgroundKeysAlternate;
    case VIEW_AUDIO:
        return m_backgroundAudio;
    case VIEW_LIGHTING:
        return m_lightingBackground;
    default:
        return m_backgroundMain;
    }
}

void CDTCfgDlg::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* previous = memory.SelectObject(&canvas);
    if (Gdiplus::Bitmap* background = BackgroundOf(m_view)) {
        Gdiplus::Graphics graphics(memory.m_hDC);
        // Into the client rectangle: DrawImage(x, y) alone would scale the picture by its resolution.
        graphics.DrawImage(background, Gdiplus::Rect(0, 0, client.Width(), client.Height()));
    }
    if (m_view == VIEW_LIGHTING)
        DrawLightingPreview(&memory);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    if (m_profilePicture.m_hObject) {
        CDC picture;
        picture.CreateCompatibleDC(&paint);
        CBitmap* old = picture.SelectObject(&m_profilePicture);
        paint.SetStretchBltMode(HALFTONE);
        ::StretchBlt(paint, m_profilePictureX, m_profilePictureY, kProfilePictureWidth, kProfilePictureHeight, picture,
                     0, 0, m_profilePictureSize.cx, m_profilePictureSize.cy, SRCCOPY);
        picture.SelectObject(old);
    }
}

HCURSOR CDTCfgDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_icon);
}

void CDTCfgDlg::OnDestroy()
{
    Default();
    ClosePopupList();
    DeletePicture(m_backgroundMain);
    DeletePicture(m_backgroundKeysAlternate);
    DeletePicture(m_backgroundAudio);
    for (Gdiplus::Bitmap*& picture : m_lightingPictures)
        DeletePicture(picture);
    m_lightingBackground = nullptr;
    m_mask.DeleteObject();
    m_markerRail.DeleteObject();
    m_markerFill.DeleteObject();
    const LPCWSTR dialogs[] = {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE};
    for (LPCWSTR title : dialogs)
        PostToWindowTitled(title, WM_CLOSE);
    m_font.DeleteObject();
}

void CDTCfgDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
    case TIMER_LIGHTING_POST:
        KillTimer(TIMER_LIGHTING_POST);
        // A service without the headset answers nothing: the profile button does not wait for it for ever.
        if (PostToService(WM_KALVOR_SET_LIGHTING, static_cast<WPARAM>(m_keptLedState), m_keptLedColor))
            SetTimer(TIMER_PROFILE_BUTTON, PROFILE_BUTTON_WAIT_MS);
        else
            EnableButton(BTN_PROFILE, TRUE);
        m_keptLedState = 0;
        m_keptLedColor = 0;
        break;
    case TIMER_PROFILE_BUTTON:
        EndProfileButtonWait();
        break;
    case TIMER_COLOUR_EDIT:
        KillTimer(TIMER_COLOUR_EDIT);
        OnColourEditTimer();
        break;
    default:
        Default();
        break;
    }
}

void CDTCfgDlg::EndProfileButtonWait()
{
    KillTimer(TIMER_PROFILE_BUTTON);
    EnableButton(BTN_PROFILE, TRUE);
}

LRESULT CDTCfgDlg::OnShowWarning(WPARAM, LPARAM)
{
    // One at a time: posts that arrive while the dialog is up would each nest another one.
    if (m_warningShown)
        return 0;
    m_warningShown = TRUE;
    ShowWarning(L"3", 1);
    m_warningShown = FALSE;
    return 0;
}

void CDTCfgDlg::ShowWarning(LPCWSTR warnKey, int style)
{
    CIniFile warnings(SkinFile(L"skin_warn.ini"));
    CWarningDlg dialog(this, L"", warnings.GetString(L"WARNSTRING", warnKey, L""), style);
    dialog.DoModal();
}

BOOL CDTCfgDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_cursorOverride) {
        ::SetCursor(m_overrideCursor);
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

void CDTCfgDlg::OnLButtonDown(UINT, CPoint point)
{
    g_dragging = TRUE;
    // Skinned windows have no caption: a press on an inactive part of the page moves the launcher window.
    if (!(m_view == VIEW_LIGHTING && InColourPalette(point)))
        ::PostMessageW(::GetParent(m_hWnd), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    ClosePopupList();
    OnLightingPress(point);
    Default();
}

void CDTCfgDlg::OnLButtonUp(UINT, CPoint)
{
    g_dragging = FALSE;
    Default();
}

void CDTCfgDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_view == VIEW_LIGHTING)
        OnLightingMouseMove(flags, point);
    Default();
}

void CDTCfgDlg::ShowButtons(const ButtonRange* ranges, int count, BOOL show)
{
    for (int range = 0; range < count; ++range) {
        for (int button = ranges[range].first; button <= ranges[range].last; ++button)
            m_buttons[button].ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CDTCfgDlg::SetButtonOn(int button, int on)
{
    CBitmapBtn& control = m_buttons[button];
    if (control.m_on == on)
        return;
    control.m_on = on;
    if (control.m_hWnd)
        control.Invalidate(TRUE);
}

void CDTCfgDlg::EnableButton(int button, BOOL enable)
{
    if (m_buttons[button].m_hWnd)
        m_buttons[button].EnableWindow(enable);
}

// First dispatch table.

void CDTCfgDlg::OnNextDevice(int)
{
    ::PostMessageW(::GetParent(m_hWnd), WM_KALVOR_DEVICE_SWITCH, 0, 1);
}

void CDTCfgDlg::OnPreviousDevice(int)
{
    ::PostMessageW(::GetParent(m_hWnd), WM_KALVOR_DEVICE_SWITCH, 0, -1);
}

void CDTCfgDlg::OnOkButton(int)
{
    g_restoreOnRefresh = FALSE;
    SaveSettings(FALSE);
    ::PostMessageW(::GetParent(m_hWnd), WM_CLOSE, 0, 0);
}

void CDTCfgDlg::OnCancelButton(int)
{
    g_restoreOnRefresh = TRUE;
    RefreshControls();
    ::PostMessageW(::GetParent(m_hWnd), WM_CLOSE, 0, 0);
}

void CDTCfgDlg::OnProfileManager(int)
{
    RunProfileManager();
    PostToService(WM_KALVOR_RELOAD_PROFILE);
}

void CDTCfgDlg::OnApplyButton(int)
{
    g_restoreOnRefresh = FALSE;
    EnableButton(BTN_OK, FALSE);
    EnableButton(BTN_APPLY, FALSE);
    SaveSettings(FALSE);
}

void CDTCfgDlg::OnWebSite(int)
{
    CIniFile skin(SkinFile(L"skin_main.ini"));
    const CString address = skin.GetString(L"Setting", L"WebSite", WEB_SITE_DEFAULT);
    if (IsWebAddress(address))
        g_shellOpen(address);
}

void CDTCfgDlg::OnMinimize(int)
{
    ::ShowWindow(::GetParent(m_hWnd), SW_MINIMIZE);
}

// Second dispatch table.

void CDTCfgDlg::OnAudioTab(int)
{
    SetButtonOn(BTN_AUDIO_TAB, 1);
    if (m_view != VIEW_AUDIO) {
        m_view = VIEW_AUDIO;
        ShowPage(VIEW_AUDIO);
    }
}

void CDTCfgDlg::OnLightingTab(int)
{
    SetButtonOn(BTN_LIGHTING_TAB, 1);
    if (m_view != VIEW_LIGHTING) {
        m_view = VIEW_LIGHTING;
        ShowPage(VIEW_LIGHTING);
    }
}

void CDTCfgDlg::OnSurround(int on)
{
    PostToService(WM_KALVOR_SET_SURROUND, on ? 1 : 0);
    g_SettingBlock.profile.OvraSurrendSW = on ? 1 : 0;
    SetButtonOn(BTN_SURROUND_ON, on ? 1 : 0);
    SetButtonOn(BTN_SURROUND_OFF, on ? 0 : 1);
}

void CDTCfgDlg::OnNoiseCancel(int on)
{
    PostToService(WM_KALVOR_SET_NOISE_CANCEL, on ? 1 : 0);
    g_SettingBlock.profile.NoiseConcellationSW = on ? 1 : 0;
    SetButtonOn(BTN_NOISE_CANCEL_ON, on ? 1 : 0);
    SetButtonOn(BTN_NOISE_CANCEL_OFF, on ? 0 : 1);
}

void CDTCfgDlg::OnMonitorMute(int)
{
    // A toggle: its state has flipped before the click arrives; pressed is muted.
    const int muted = m_buttons[BTN_MONITOR_MUTE].m_on ? 1 : 0;
    PostToService(WM_KALVOR_SET_MONITOR_MUTE, muted);
    g_SettingBlock.profile.MonitorSW = 1 - muted;
}

void CDTCfgDlg::OnEqPresetButton(int preset)
{
    SelectEqPreset(preset);
    ApplyEqPreset(preset);
    g_SettingBlock.profile.EqMode = preset;
}

void CDTCfgDlg::OnEqManual(int)
{
    SelectEqPreset(EQ_MODE_MANUAL);
    g_SettingBlock.profile.EqMode = EQ_MODE_MANUAL;
}

// The audio view.

void CDTCfgDlg::SelectEqPreset(int mode)
{
    const EqButtonStates states =
        EqButtonStatesFor(mode, m_buttons[BTN_EQ_NAME].GetButtonText().IsEmpty(), m_view == VIEW_AUDIO);
    m_presetNameEdit.ShowWindow(SW_HIDE);
    EnableButton(BTN_NEW_PRESET, FALSE);
    m_buttons[BTN_NEW_PRESET].ShowWindow(states.newPresetShown ? SW_SHOW : SW_HIDE);
    CBitmapBtn& manual = m_buttons[BTN_EQ_MANUAL];
    manual.m_activeLook = states.manualAlternateLook ? 1 : 0;
    if (manual.m_hWnd)
        manual.Invalidate(TRUE);
    if (!states.setsButtons)
        return;
    for (int preset = 0; preset < EQ_PRESET_COUNT; ++preset)
        SetButtonOn(BTN_EQ_PRESET_1 + preset, states.presetOn[preset] ? 1 : 0);
    SetButtonOn(BTN_EQ_MANUAL, states.manualOn ? 1 : 0);
    SetButtonOn(BTN_NEW_PRESET, states.newPresetOn ? 1 : 0);
    EnableButton(BTN_NEW_PRESET, states.newPresetEnabled);
    EnableButton(BTN_EQ_NAME, states.nameControlsEnabled);
    if (m_presetNameEdit.m_hWnd)
        m_presetNameEdit.EnableWindow(states.nameControlsEnabled);
    EnableButton(BTN_SAVE_PRESET, states.nameControlsEnabled);
    EnableButton(BTN_DELETE_PRESET, states.nameControlsEnabled);
    if (states.manualOn)
        SetButtonOn(BTN_SAVE_PRESET, 0);
}

void CDTCfgDlg::ApplyEqPreset(int mode)
{
    int steps[EQ_BAND_COUNT];
    if (!EqCurveFor(mode, g_SettingBlock.profile, steps))
        return;
    for (int band = 0; band < EQ_BAND_COUNT; ++band) {
        SetSliderPos(SLIDER_EQ_FIRST + band, steps[band]);
        g_eqEcho = true;
        PostToService(WM_KALVOR_SET_EQ_BAND, static_cast<WPARAM>(band + 1), steps[band]);
        g_SettingBlock.profile.EqSlider[band] = steps[band];
    }
}

void CDTCfgDlg::SendProfileToDevice(const _SettingBlock& source)
{
    EnableButton(BTN_PROFILE, FALSE);
    KillTimer(TIMER_PROFILE_BUTTON);
    const _SettingBlock copy = source;
    const _ProfileInfo& profile = copy.profile;
    LPCWSTR name = L"";
    if (profile.EqMode == EQ_MODE_MANUAL) {
        if (IsEqPresetListed(profile.EqManualname)) {
            name = profile.EqManualname;
        } else {
            g_SettingBlock.profile.EqManualname[0] = L'\0';
            g_manualNameMissing = TRUE;
        }
    }
    m_buttons[BTN_EQ_NAME].SetButtonText(name, 5, 4);
    m_presetNameEdit.SetWindowText(name);
    SelectEqPreset(profile.EqMode);

    const ProfileSend send = ProfileSendFor(profile, g_manualNameMissing != FALSE);
    g_manualNameMissing = FALSE;
    SetButtonOn(BTN_SURROUND_ON, send.surroundOn ? 1 : 0);
    SetButtonOn(BTN_SURROUND_OFF, send.surroundOn ? 0 : 1);
    SetButtonOn(BTN_MONITOR_MUTE, send.monitorMuted ? 1 : 0);
    if (m_hWnd)
        Invalidate(TRUE);
    SetSliderPos(SLIDER_MIC, send.micLevel);
    SetSliderPos(SLIDER_MONITOR, send.monitorLevel);
    for (int band = 0; band < EQ_BAND_COUNT; ++band)
        SetSliderPos(SLIDER_EQ_FIRST + band, send.bands[band]);
    if (const HWND service = ::FindWindowW(nullptr, TITLE_HID_SERVICE)) {
        for (const AudioPost& post : send.posts)
            ::PostMessageW(service, post.message, post.wParam, post.lParam);
    }
    m_keptLedState = profile.LedState1;
    m_keptLedColor = profile.LedColor;
    SetTimer(TIMER_LIGHTING_POST, LIGHTING_POST_DELAY_MS);
}

LRESULT CDTCfgDlg::OnSliderMoved(WPARAM position, LPARAM controlId)
{
    const SliderChange change = ApplySliderMove(g_SettingBlock.profile, position, controlId);
    if (!change.handled) {
        OnLightingSliderMoved(position, controlId);
        return 0;
    }
    if (change.band) {
        g_eqEcho = true;
        if (change.toManual)
            SelectEqPreset(EQ_MODE_MANUAL);
    }
    // The level sliders never move themselves: the thumb follows the stored value.
    SetSliderPos(static_cast<int>(controlId), static_cast<int>(change.post.lParam));
    PostToService(change.post.message, change.post.wParam, change.post.lParam);
    return 0;
}

LRESULT CDTCfgDlg::OnAudioState(WPARAM item, LPARAM value)
{
    const AudioStateChange change = ApplyAudioState(g_SettingBlock.profile, item, value);
    switch (change.item) {
    case AUDIO_ITEM_SURROUND:
        SetButtonOn(BTN_SURROUND_ON, change.shown);
        SetButtonOn(BTN_SURROUND_OFF, !change.shown);
        break;
    case AUDIO_ITEM_NOISE_CANCEL:
        SetButtonOn(BTN_NOISE_CANCEL_ON, change.shown);
        SetButtonOn(BTN_NOISE_CANCEL_OFF, !change.shown);
        break;
    case AUDIO_ITEM_MIC_LEVEL:
        SetSliderPos(SLIDER_MIC, change.shown);
        break;
    case AUDIO_ITEM_MONITOR_LEVEL:
        SetSliderPos(SLIDER_MONITOR, change.shown);
        break;
    case AUDIO_ITEM_MONITOR_MUTE:
        SetButtonOn(BTN_MONITOR_MUTE, change.shown);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CDTCfgDlg::OnEqState(WPARAM band, LPARAM step)
{
    // The launcher's move loop can eat the release of a press on the page: the flag counts only while the
    // button is held.
    if (g_dragging && ::GetKeyState(VK_LBUTTON) >= 0)
        g_dragging = FALSE;
    const int shown = ApplyEqState(g_SettingBlock.profile, g_eqEcho, g_dragging != FALSE, band, step);
    if (shown)
        SetSliderPos(SLIDER_EQ_FIRST + shown - 1, g_SettingBlock.profile.EqSlider[shown - 1]);
    return 0;
}

// Filled by the skin layout, the lighting view, profiles and presets, and the key-assignment worker.

namespace {

constexpr LPCWSTR kSkinFiles[] = {L"skin_main.ini", L"skin_steeings.ini", L"skin_color.ini"};
constexpr WCHAR kSliderThumb[] = L"Adjusting rail_normal.png";
constexpr WCHAR kSliderThumbOver[] = L"Adjusting rail_over.png";
constexpr WCHAR kColourFieldMask[] = L"ColorBtn_Mask.bmp";
constexpr COLORREF kPresetNameBack = 0x0B2E5B;

// The skin folder's file, or empty when there is no name or the path does not fit in MAX_PATH (a path that
// does not fit names a missing file).
CString SkinPath(const CString& name)
{
    if (name.IsEmpty())
        return CString();
    CString path = CString(ModuleFolder()) + L"skins\\" + name;
    return path.GetLength() < MAX_PATH ? path : CString();
}

Gdiplus::Bitmap* LoadSkinBitmap(const CString& name)
{
    const CString path = SkinPath(name);
    if (path.IsEmpty())
        return nullptr;
    Gdiplus::Bitmap* picture = Gdiplus::Bitmap::FromFile(path);
    if (picture && picture->GetLastStatus() != Gdiplus::Ok)
        DeletePicture(picture);
    return picture;
}

void LoadSkinPicture(const CString& name, CBitmap& bitmap)
{
    const CString path = SkinPath(name);
    CSize size;
    if (!path.IsEmpty())
        LoadPictureFile(path, bitmap, size);
}

LPCWSTR OrNull(const CString& text)
{
    return text.IsEmpty() ? nullptr : static_cast<LPCWSTR>(text);
}

}  // namespace

// One skin file's pictures while its controls are made.
struct LayoutSources
{
    CString path;  // the INI file; empty when it does not fit (every value then reads as empty)
    Gdiplus::Bitmap* main = nullptr;
    Gdiplus::Bitmap* over = nullptr;
    Gdiplus::Bitmap* down = nullptr;
    Gdiplus::Bitmap* disabled = nullptr;
    BOOL mainKept = FALSE;  // "Main" is a background the page keeps
    CBitmap sliderSource;

    CString Read(CIniFile& ini, LPCWSTR section, LPCWSTR key) const
    {
        return path.IsEmpty() ? CString() : ini.GetString(section, key, L"");
    }
    CString Read(CIniFile& ini, LPCWSTR section, int key) const
    {
        CString name;
        name.Format(L"%d", key);
        return Read(ini, section, name);
    }
    void Release()
    {
        if (!mainKept)
            DeletePicture(main);
        main = nullptr;
        DeletePicture(over);
        DeletePicture(down);
        DeletePicture(disabled);
        sliderSource.DeleteObject();
    }
};

CWnd* CDTCfgDlg::LayoutWindow(const LayoutRow& row)
{
    switch (row.member) {
    case LayoutRow::BUTTON:
        return &m_buttons[row.index];
    case LayoutRow::PRESET_EDIT:
        return &m_presetNameEdit;
    case LayoutRow::SLIDER:
        return &m_sliders[row.index];
    case LayoutRow::MARKER:
        return &m_markers[row.index];
    case LayoutRow::COLOUR_FIELD:
        return &m_colourFields[row.index];
    case LayoutRow::COLOUR_EDIT:
        return &m_colourEdits[row.index];
    }
    return nullptr;
}

void CDTCfgDlg::CreateLayoutControl(const LayoutRow& row, LayoutSources& sources, const CString& value)
{
    _SkinItemInfo item = {};
    ParseSkinItem(value, item);
    const CRect rect(item.left, item.top, item.right, item.bottom);
    switch (row.member) {
    case LayoutRow::BUTTON:
    case LayoutRow::COLOUR_FIELD: {
        CBitmapBtnBase& button = row.member == LayoutRow::BUTTON ? static_cast<CBitmapBtnBase&>(m_buttons[row.index])
                                                                 : m_colourFields[row.index];
        button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, 0);
        Gdiplus::Bitmap* normal = sources.main;
        Gdiplus::Bitmap* over = sources.over;
        if (row.pictures == LayoutRow::OVER_ONLY || row.pictures == LayoutRow::NORMAL_AND_OVER_FROM_OVER)
            normal = sources.over;
        else if (row.pictures == LayoutRow::NORMAL_FROM_DISABLED)
            normal = sources.disabled;
        Gdiplus::Bitmap* down = row.pictures == LayoutRow::OVER_ONLY ? sources.over : sources.down;
        Gdiplus::Bitmap* disabled = row.pictures == LayoutRow::OVER_ONLY ? sources.over : sources.disabled;
        button.SetBitmaps(normal, over, down, disabled, rect.left, rect.top, rect.Width(), rect.Height());
        if (row.settings & LayoutRow::DROP_TARGET) {
            button.RegisterDropTarget();
            button.m_dropMode = 1;
            button.m_noPressedOrHover = 1;
            m_keySlotRects[KEY_SLOT_DROP] = rect;
        }
        if (row.value >= 0)
            button.m_buttonIndex = row.value;
        if ((row.settings & LayoutRow::FLAG) && button.m_on != item.flag) {
            button.m_on = item.flag;
            button.Invalidate(TRUE);
        }
        if (row.settings & LayoutRow::TOGGLE)
            button.m_toggle = 1;
        if (row.settings & LayoutRow::SHOW_TEXT)
            button.m_showText = 1;
        if (row.settings & LayoutRow::SKIN_TEXT) {
            button.SetButtonText(item.text, 0, 1);
            button.SetTooltipText(item.text);
        }
        if (row.settings & LayoutRow::WHITE_TEXT)
            button.m_normalText = button.m_hoverText = button.m_pressedText = 0xFFFFFF;
        if (row.settings & LayoutRow::KEEP_RECT) {
            if (row.member == LayoutRow::BUTTON)
                m_presetColourRects[row.index - BTN_PRESET_COLOUR_1] = rect;
            else
                m_colourFieldRects[row.index] = rect;
        }
        if (row.member == LayoutRow::COLOUR_FIELD) {
            CBitmapBtn3& field = m_colourFields[row.index];
            field.SetRegionFromFile(SkinPath(kColourFieldMask));
            field.m_fill = 0xFF00FF;  // until the lighting view sets the profile's colours
        }
        break;
    }
    case LayoutRow::PRESET_EDIT:
    case LayoutRow::COLOUR_EDIT: {
        CClrEdit& edit = row.member == LayoutRow::PRESET_EDIT ? m_presetNameEdit : m_colourEdits[row.index];
        const BOOL colour = row.member == LayoutRow::COLOUR_EDIT;
        edit.Create(WS_CHILD | WS_VISIBLE | (colour ? ES_NUMBER : 0), rect, this, row.id);
        edit.LimitText(row.value);
        if (colour) {
            edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
            edit.SetWindowText(L"1");
            edit.m_textColour = 0x000000;
            edit.m_backColour = 0xFFFFFF;
        } else {
            edit.SetWindowText(L"");
            edit.m_textColour = 0xFFFFFF;
            edit.m_backColour = kPresetNameBack;
            edit.ShowWindow(SW_HIDE);
        }
        break;
    }
    case LayoutRow::SLIDER: {
        CPngHSliderBar& slider = m_sliders[row.index];
        slider.Create(rect, this, row.id);
        CBitmap& source = sources.sliderSource;
        slider.SetBitmaps(source, source, rect.left, rect.top, rect.right, rect.bottom);
        const CString thumb = SkinPath(kSliderThumb);
        const CString over = SkinPath(kSliderThumbOver);
        slider.SetPngImages(OrNull(thumb), OrNull(over), OrNull(over), 1);
        slider.SetRangeMax(row.value);
        break;
    }
    case LayoutRow::MARKER: {
        CDMarker& marker = m_markers[row.index];
        marker.Create(rect, this, row.id);
        marker.SetBitmaps(rect.left, rect.top, rect.right, rect.bottom, m_markerRail, m_markerFill);
        marker.SetThumb(row.halfWidth, TRUE);
        marker.m_rangeMin = row.minimum;
        marker.m_rangeMax = row.value;
        break;
    }
    }
}

void CDTCfgDlg::CreateSkinControls()
{
    CIniFile ini;
    LayoutSources sources;
    int file = -1;
    for (const LayoutRow& row : kLayoutRows) {
        if (row.file != file) {
            // The previous file's controls all exist: its cut sources go.
            sources.Release();
            file = row.file;
            sources.path = SkinPath(kSkinFiles[file]);
            ini.SetFileName(sources.path);
            sources.main = LoadSkinBitmap(sources.Read(ini, L"Screen", L"Main"));
            sources.over = LoadSkinBitmap(sources.Read(ini, L"Screen", L"Over"));
            sources.down = LoadSkinBitmap(sources.Read(ini, L"Screen", L"Down"));
            sources.disabled = LoadSkinBitmap(sources.Read(ini, L"Screen", L"Disabled"));
            sources.mainKept = file != LayoutRow::LIGHTING_FILE;
            if (file == LayoutRow::MAIN_FILE) {
                LoadSkinPicture(sources.Read(ini, L"Screen", L"Mask"), m_mask);
                m_backgroundMain = sources.main;
                UINT width = 0, height = 0;
                if (m_backgroundMain) {
                    width = m_backgroundMain->GetWidth();
                    height = m_backgroundMain->GetHeight();
                }
                MoveWindow(0, 0, static_cast<int>(width), static_cast<int>(height), TRUE);
            } else if (file == LayoutRow::AUDIO_FILE) {
                m_backgroundAudio = sources.main;
                LoadSkinPicture(sources.Read(ini, L"Screen", L"Disabled"), sources.sliderSource);
            } else {
                LoadSkinPicture(sources.Read(ini, L"Screen", L"Main"), m_markerRail);
                LoadSkinPicture(sources.Read(ini, L"Screen", L"Over"), m_markerFill);
                const LPCWSTR lighting[] = {L"Main2", L"Main3", L"Main4"};
                for (int picture = 0; picture < 3; ++picture)
                    m_lightingPictures[picture] = LoadSkinBitmap(sources.Read(ini, L"Screen", lighting[picture]));
                m_lightingBackground = m_lightingPictures[0];
            }
        }
        CreateLayoutControl(row, sources, sources.Read(ini, row.section, row.key));
        if (row.settings & LayoutRow::PROFILE_FRAME) {
            m_profilePictureX = PROFILE_PICTURE_FRAME.left;
            m_profilePictureY = PROFILE_PICTURE_FRAME.top;
        }
        if (row.settings & LayoutRow::FIRST_ON)
            SetButtonOn(BTN_LIGHTING_MODE_1, 1);
        if (row.settings & LayoutRow::PREVIEW_AFTER) {
            _SkinItemInfo item = {};
            ParseSkinItem(sources.Read(ini, L"BUTTONPOS", 16), item);
            m_colourPreviewRect = CRect(item.left, item.top, item.right, item.bottom);
        }
    }
    sources.Release();
}
void CDTCfgDlg::OnKeyTab(int) {}
LRESULT CDTCfgDlg::OnBtnDropFunction(WPARAM, LPARAM)
{
    return 0;
}
LRESULT CDTCfgDlg::OnBtnDragStart(WPARAM, LPARAM)
{
    return 0;
}
LRESULT CDTCfgDlg::OnBtnDragOver(WPARAM, LPARAM)
{
    return 0;
}
void CDTCfgDlg::SetSliderPos(int controlId, int value)
{
    if (controlId >= SLIDER_EQ_FIRST && controlId < SLIDER_EQ_FIRST + AUDIO_SLIDER_COUNT) {
        CPngHSliderBar& slider = m_sliders[controlId - SLIDER_EQ_FIRST];
        if (slider.m_hWnd)
            slider.SetPos(value);
        return;
    }
    for (CDMarker& marker : m_markers) {
        if (marker.m_hWnd && marker.GetDlgCtrlID() == controlId)
            marker.SetPos(value);
    }
}

void CDTCfgDlg::ShowSliders(BOOL show)
{
    for (CPngHSliderBar& slider : m_sliders) {
        if (slider.m_hWnd)
            slider.ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CDTCfgDlg::ShowMarkers(BOOL show)
{
    for (CDMarker& marker : m_markers) {
        if (marker.m_hWnd)
            marker.ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}
