// The service window: start-up and shut-down, the timer, the message table and the notices.
#include "pelkohid_win8/PelkohidDlg.h"

#include "pelkohid_win8/LibraryExports.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ProfileFiles.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/SettingsFile.h"
#include "pelkohid_win8/UsbLibrary.h"
#include "pelkohid_win8/VistaAudioControl.h"
#include "pelkohid_win8/WTMixer.h"
#include "public/ProgramMessages.h"

#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kMonitorSettleMs = 2000;  // after monitoring opened, the library announces the interfaces
constexpr DWORD kShutdownMs = 1000;       // lets the settings windows and the tray close first
constexpr DWORD kApplyPauseMs = 50;
constexpr int kOsdStarts = 5;
constexpr DWORD kOsdStartPauseMs = 500;
constexpr UINT kOsdSendTimeoutMs = 1000;  // a hung display program must not hang the service
constexpr DWORD kOsdDisplayMs = 1500;
constexpr DWORD kOsdAlpha = 255;
constexpr DWORD kOsdHeight = 60;
constexpr WCHAR kOsdFont[] = L"Tahoma";
constexpr int kDpiStep = 200;

constexpr WCHAR kMouseKey[] = L"HKEY_CURRENT_USER\\Control Panel\\Mouse";
constexpr WCHAR kUsbLibrary[] = L"Quessa.dll";

// The four settings windows that are closed by every notice to the settings page.
constexpr LPCWSTR kDialogsClosedByNotices[] = {
    TITLE_LAUNCH_PROGRAM,
    TITLE_MACRO_EDITOR,
    TITLE_SINGLE_KEY,
    TITLE_MANAGE_PROFILE,
};

const CLSID kShellApplication = {0x13709620, 0xC279, 0x11CE, {0xA4, 0x9E, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

}  // namespace

UsbLibrary g_Usb;

BEGIN_MESSAGE_MAP(CPelkohidDlg, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChange)
ON_MESSAGE(WM_WTSSESSION_CHANGE, OnSessionChange)
ON_MESSAGE(WM_KALVOR_RELOAD_PROFILE, OnReloadProfile)
ON_MESSAGE(WM_KALVOR_APPLY_PROFILE, OnApplyProfile)
ON_MESSAGE(WM_KALVOR_DEVICE_PLUG, OnAnswerZero)
ON_MESSAGE(WM_KALVOR_RESERVED_0504, OnAnswerZero)
ON_MESSAGE(WM_KALVOR_COMMIT_PROFILE, OnCommitProfile)
ON_MESSAGE(WM_KALVOR_SET_VOLUME, OnSetVolume)
ON_MESSAGE(WM_KALVOR_EQ_ENABLE, OnEqEnable)
ON_MESSAGE(WM_KALVOR_SET_SURROUND, OnSetSurround)
ON_MESSAGE(WM_KALVOR_SET_NOISE_CANCEL, OnSetNoiseCancel)
ON_MESSAGE(WM_KALVOR_SET_EQ_BAND, OnSetEqBand)
ON_MESSAGE(WM_KALVOR_SET_MIC_LEVEL, OnSetMicLevel)
ON_MESSAGE(WM_KALVOR_SET_MONITOR_LEVEL, OnSetMonitorLevel)
ON_MESSAGE(WM_KALVOR_SET_MONITOR_MUTE, OnSetMonitorMute)
ON_MESSAGE(WM_KALVOR_QUERY_AUDIO_STATE, OnQueryAudioState)
ON_MESSAGE(WM_KALVOR_SET_LIGHTING, OnSetLighting)
ON_MESSAGE(WM_KALVOR_INPUT_REPORT, OnInputReport)
END_MESSAGE_MAP()

CPelkohidDlg::CPelkohidDlg()
{
    memset(&m_Live, 0, sizeof(m_Live));
    memset(&m_Edit, 0, sizeof(m_Edit));
    m_hReplyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_pPropValue = new BYTE[PROPERTY_BUFFER_BYTES]();
    m_pPropExtra = new BYTE[PROPERTY_BUFFER_BYTES]();
}

CPelkohidDlg::~CPelkohidDlg()
{
    if (m_hReplyEvent)
        CloseHandle(m_hReplyEvent);
    delete[] m_pPropValue;
    delete[] m_pPropExtra;
}

BOOL CPelkohidDlg::Create()
{
    LPCWSTR className = AfxRegisterWndClass(0);
    return className && CreateEx(0, className, TITLE_HID_SERVICE, WS_POPUP, 100, 100, 100, 100, nullptr, nullptr);
}

void CPelkohidDlg::PostNcDestroy()
{
    PostQuitMessage(0);
}

LRESULT CPelkohidDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KALVOR_DRIVER_CHANGED:
        EnsureAudioReady();
        ReadAudioState();
        break;
    case WM_KALVOR_EQ_CHANGED:
        EnsureAudioReady();
        ReadEqState();
        break;
    case WM_KALVOR_HID_EVENT:
        OnHidEvent(wParam, lParam);
        break;
    default:
        if (m_uDevSyncMsg && message == m_uDevSyncMsg && OnDevSync(wParam, lParam))
            return 1;
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CPelkohidDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    GetDataFolder();
    CreateDefaultFiles();
    BindUsbLibrary();
    m_RegKey.Open(kMouseKey, KEY_ALL_ACCESS);
    m_uDevSyncMsg = RegisterWindowMessageW(MESSAGE_NAME_DEV_SYNC);
    SetWindowText(TITLE_HID_SERVICE);
    ReloadProfile(-1);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);

    m_hMonitor = 0;
    m_hMonitor = OpenDevice();
    int plug = 0;
    if (m_hMonitor) {
        Pause(kMonitorSettleMs);
        plug = 1;
    }
    SetDevicePlug(plug);
    StartTrayProgram();
    SaveSettings(m_Live);
    SetTimer(TIMER_FOREGROUND, FOREGROUND_PERIOD_MS);
    InitAudioConfig();
    OnEqEnable(0, 0);
    return 0;
}

void CPelkohidDlg::OnDestroy()
{
    StopReportThreads();
    PostToSettingsWindows(WM_CLOSE, 0, 0);
    PostToWindowTitled(TITLE_TRAY, WM_CLOSE);
    Pause(kShutdownMs);
    CloseDevice();
    if (m_hDevNotify) {
        UnregisterDeviceNotification(m_hDevNotify);
        m_hDevNotify = nullptr;
    }
    if (m_pShellDispatch) {
        m_pShellDispatch->Release();
        m_pShellDispatch = nullptr;
    }
    // Only what CreateShellDispatch initialised is uninitialised.
    if (m_bComInitialised) {
        CoUninitialize();
        m_bComInitialised = false;
    }
    CWnd::OnDestroy();
}

void CPelkohidDlg::OnTimer(UINT_PTR id)
{
    if (id == TIMER_FOREGROUND) {
        CheckForegroundProgram();
    } else if (id == 100) {
        keybd_event(VK_TAB, 0, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_TAB, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        OutputDebugStringW(L"Tab key Press and up \n");
    }
    CWnd::OnTimer(id);
}

void CPelkohidDlg::CheckForegroundProgram()
{
    DWORD processId = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &processId);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    Process32FirstW(snapshot, &entry);
    CloseHandle(snapshot);
}

BOOL CPelkohidDlg::CreateShellDispatch()
{
    if (!m_bComInitialised && SUCCEEDED(CoInitialize(nullptr)))
        m_bComInitialised = true;
    InitCommonControls();
    if (FAILED(CoCreateInstance(kShellApplication, nullptr, CLSCTX_ALL, IID_IShellDispatch,
                                reinterpret_cast<void**>(&m_pShellDispatch)))) {
        m_pShellDispatch = nullptr;
        ::MessageBoxW(m_hWnd, L"IID_IShellDispatch Create Failed!", nullptr, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void CPelkohidDlg::BindUsbLibrary()
{
    m_hUsbLibrary = LoadProgramLibrary(kUsbLibrary);
    if (!m_hUsbLibrary)
        return;
    BindExport(m_hUsbLibrary, "OpenUSB", g_Usb.openUsb);
    BindExport(m_hUsbLibrary, "WriteUSB", g_Usb.writeUsb);
    BindExport(m_hUsbLibrary, "ReadUSB", g_Usb.readUsb);
    BindExport(m_hUsbLibrary, "SetFeature", g_Usb.setFeature);
    BindExport(m_hUsbLibrary, "GetFeature", g_Usb.getFeature);
    BindExport(m_hUsbLibrary, "CloseUSB", g_Usb.closeUsb);
    BindExport(m_hUsbLibrary, "InitUSB", g_Usb.initUsb);
}

void CPelkohidDlg::ReloadProfile(int /*unused*/)
{
    ResetSettingBlock(m_Live);
    ReadSettings(m_Live);
    CheckSettingBlock(m_Live, FALSE);
}

LRESULT CPelkohidDlg::OnDeviceChange(WPARAM, LPARAM)
{
    return TRUE;
}

LRESULT CPelkohidDlg::OnAnswerZero(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CPelkohidDlg::OnSessionChange(WPARAM wParam, LPARAM)
{
    if (wParam == WTS_CONSOLE_CONNECT) {
        if (OpenDevice()) {
            Pause(kMonitorSettleMs);
            StartTrayProgram();
            SetDevicePlug(1);
        }
    } else if (wParam == WTS_CONSOLE_DISCONNECT) {
        SetDevicePlug(0);
        CloseDevice();
    }
    return 0;
}

LRESULT CPelkohidDlg::OnReloadProfile(WPARAM, LPARAM)
{
    ReloadProfile(-1);
    return 0;
}

LRESULT CPelkohidDlg::OnApplyProfile(WPARAM, LPARAM)
{
    ReloadProfile(-1);
    SelectCurrentProfile();
    WriteProfile();
    Pause(kApplyPauseMs);
    WriteMacros(m_Live.Profile);
    PostToSettingsWindows(WM_KALVOR_APPLY_DONE, 0, 0);
    PostToWindowTitled(TITLE_LOADING_DIALOG, WM_KALVOR_APPLY_PROFILE);
    return 0;
}

LRESULT CPelkohidDlg::OnSetLighting(WPARAM wParam, LPARAM lParam)
{
    // Modes are small numbers; anything wider is no mode and sends no report.
    const int mode = wParam <= 0xFF ? static_cast<int>(wParam) : 0;
    return SetLighting(mode, static_cast<DWORD>(lParam));
}

LRESULT CPelkohidDlg::OnCommitProfile(WPARAM, LPARAM)
{
    // Without a loaded edit block the copy would write a zeroed profile.
    if (!m_bEditLoaded)
        return 0;
    m_Live.Profile = m_Edit.Profile;
    m_Live.PollingRate = m_Edit.PollingRate;
    m_Live.profile.DPI = m_Edit.profile.DPI;
    m_Live.profile.MouseSpeedX = m_Edit.profile.MouseSpeedX;
    m_Live.profile.MouseSpeedY = m_Edit.profile.MouseSpeedY;
    m_Live.profile.XYSensitivityEnabled = 1;
    for (int b = 0; b < KEY_BUTTON_COUNT; ++b) {
        const _KeyAssignInfo& edit = m_Edit.profile.KeyAssign[b];
        _KeyAssignInfo& live = m_Live.profile.KeyAssign[b];
        const BYTE count = static_cast<BYTE>(EventsInUse(edit));
        live.type = edit.type;
        live.count = count;
        live.macroNumber = edit.macroNumber;
        memset(live.events, 0, count * 3);
        memcpy(live.events, edit.events, count * 3);
    }
    SaveSettings(m_Live);
    PostToSettingsWindows(WM_KALVOR_PROFILE_COMMITTED, 0, 0);
    return 0;
}

bool CPelkohidDlg::OnDevSync(WPARAM code, LPARAM value)
{
    // Any program can send this message: only profile numbers of the store's range are acted on.
    const bool valid = value >= 0 && value <= SERVICE_PROFILE_MAX;
    switch (code) {
    case DEV_SYNC_SELECT_PROFILE:
    case DEV_SYNC_SELECT_PROFILE_QUIET:
        if (value < 1 && valid)
            SwitchToProfile(static_cast<int>(value));
        if (code == DEV_SYNC_SELECT_PROFILE)
            TraceValue(L"change to %d\n", static_cast<int>(value));
        break;
    case DEV_SYNC_TEMP_PROFILE:
        if (value != -1) {
            if (!valid)
                break;
            if (m_nSavedProfile == -1)
                m_nSavedProfile = m_Live.Profile;
            SwitchToProfile(static_cast<int>(value));
        } else {
            if (m_nSavedProfile == -1)
                return true;
            SwitchToProfile(m_nSavedProfile);
            m_nSavedProfile = -1;
        }
        break;
    case DEV_SYNC_MACRO_FILE:
        if (m_nMacroButton != -1) {
            WCHAR path[MAX_PATH];
            swprintf(path, MAX_PATH, L"%ls%ls%ls", g_szDataFolder, L"InstBtn", L".macro");
        }
        break;
    default:
        break;
    }
    return false;
}

void CPelkohidDlg::SwitchToProfile(int profile)
{
    SelectProfile(profile);
    SetCurrentProfile(profile);
}

int CPelkohidDlg::PostToTray(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToWindowTitled(TITLE_TRAY, message, wParam, lParam) ? 1 : 0;
}

int CPelkohidDlg::PostToLauncher(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToWindowTitled(TITLE_LAUNCHER, message, wParam, lParam) ? 1 : 0;
}

int CPelkohidDlg::PostToSettingsWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND page = FindChildWindow(TITLE_LAUNCHER, TITLE_SETTINGS_PAGE);
    if (page)
        ::PostMessageW(page, message, wParam, lParam);
    for (LPCWSTR title : kDialogsClosedByNotices)
        PostToWindowTitled(title, WM_CLOSE);
    return page ? 1 : 0;
}

void CPelkohidDlg::CloseTrayAndLauncher()
{
    PostToWindowTitled(TITLE_TRAY, WM_CLOSE);
    PostToWindowTitled(TITLE_LAUNCHER, WM_CLOSE);
}

void CPelkohidDlg::StartTrayProgram()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (LPWSTR slash = wcsrchr(path, L'\\'))
        *slash = 0;
    WCHAR tray[MAX_PATH] = {};
    if (swprintf(tray, MAX_PATH, L"%ls\\%ls", path, FILE_TRAY) < 0)
        return;
    ShellExecuteW(nullptr, L"open", tray, nullptr, nullptr, SW_SHOWNORMAL);
}

void CPelkohidDlg::SetCurrentProfile(int profile)
{
    m_Live.Profile = profile;
    SetCurrentProfileIndex(profile);
    PostToSettingsWindows(WM_KALVOR_RELOAD_PROFILE, 0, 0);
}

void CPelkohidDlg::NotifyModeChange(int value, int kind, int extra)
{
    switch (kind) {
    case 0:
        ApplyProgramProfile(value, extra);
        break;
    case 1:
        // Profiles 0..5 as 1..6; anything else would make an invalid profile current.
        if (value >= 1 && value <= SERVICE_PROFILE_MAX + 1 && value != m_Live.Profile + 1)
            SetCurrentProfile(value - 1);
        break;
    case 2:
    case 3: {
        WCHAR text[32];
        swprintf(text, 32, kind == 2 ? L"Y %d DPI" : L"X %d DPI", value * kDpiStep);
        ShowOSD(text);
        break;
    }
    default:
        break;
    }
}

void CPelkohidDlg::ApplyProgramProfile(int value, int /*extra*/)
{
    // Nothing sets a pending program profile, so the live profile's file is the one written.
    CString path;
    if (GetProfilePath(m_Live.profile.CurrentProfileName, path))
        WriteDpi(value, path, -1);
    PostToSettingsWindows(WM_KALVOR_PROGRAM_PROFILE, static_cast<WPARAM>(value), 0);
}

BOOL CPelkohidDlg::ShowOSD(LPCWSTR /*text*/)
{
    return FALSE;
}

int CPelkohidDlg::ShowTextOSD(LPCWSTR text)
{
    if (!m_hWnd)
        return 0;
    HWND osd = ::FindWindowW(nullptr, OSD_WINDOW_TITLE);
    for (int i = 0; !osd && i < kOsdStarts; ++i) {
        WCHAR program[MAX_PATH] = {};
        if (swprintf(program, MAX_PATH, L"%ls%ls", g_szProgramFolder, OSD_PROGRAM) >= 0)
            ShellExecuteW(nullptr, L"open", program, nullptr, nullptr, SW_SHOWNORMAL);
        Pause(kOsdStartPauseMs);
        osd = ::FindWindowW(OSD_WINDOW_CLASS, OSD_WINDOW_TITLE);
    }
    if (!osd)
        return 1;
    OsdTextRecord record = {};
    if (text)
        wcsncpy(record.text, text, OSD_TEXT_CHARS - 1);
    record.displayMs = kOsdDisplayMs;
    record.alpha = kOsdAlpha;
    record.height = kOsdHeight;
    wcsncpy(record.font, kOsdFont, OSD_TEXT_CHARS - 1);
    COPYDATASTRUCT data = {};
    data.dwData = 0;
    data.cbData = sizeof(record);
    data.lpData = &record;
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(osd, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&data),
                          SMTO_ABORTIFHUNG, kOsdSendTimeoutMs, &result);
    return 1;
}

void CPelkohidDlg::PostReservedNotice()
{
    PostToSettingsWindows(WM_KALVOR_RESERVED_04DD, 0, 0);
}

void CPelkohidDlg::BroadcastDevSync(WPARAM code, LPARAM value)
{
    ::PostMessageW(HWND_BROADCAST, m_uDevSyncMsg, code, value);
}

void CPelkohidDlg::AnnounceMacroButton(BYTE button, BYTE enable)
{
    if (!enable || button >= KEY_BUTTON_COUNT)
        return;
    m_nMacroButton = button;
    BroadcastDevSync(DEV_SYNC_MACRO_BUTTON, 0);
}

void CPelkohidDlg::AnnounceSelection(BYTE value, BYTE enable)
{
    BroadcastDevSync(DEV_SYNC_SELECTION, enable ? static_cast<LPARAM>(value) : -1);
}

void CPelkohidDlg::AnnounceValue(BYTE value, BYTE enable)
{
    if (enable)
        BroadcastDevSync(DEV_SYNC_VALUE, value);
}

BOOL CPelkohidDlg::IsEditUnchanged() const
{
    const _ProfileInfo& edit = m_Edit.profile;
    const _ProfileInfo& live = m_Live.profile;
    if (m_Edit.Profile != m_Live.Profile || m_Edit.PollingRate != m_Live.PollingRate || edit.DPI != live.DPI
        || edit.FlashState1 != live.FlashState1 || edit.LedState1 != live.LedState1
        || edit.MouseSpeedX != live.MouseSpeedX || edit.MouseSpeedY != live.MouseSpeedY)
        return FALSE;
    for (int b = 0; b < KEY_BUTTON_COUNT; ++b) {
        const _KeyAssignInfo& e = edit.KeyAssign[b];
        const _KeyAssignInfo& l = live.KeyAssign[b];
        const int bytes = EventsInUse(e) * 3;
        if (e.type != l.type || e.count != l.count || e.macroNumber != l.macroNumber
            || memcmp(e.events, l.events, bytes) != 0)
            return FALSE;
    }
    return TRUE;
}
