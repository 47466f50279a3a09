// CSettingHost: the host side of the settings library's six exports.
#include "hubvane/SettingHost.h"

#include "hubvane/Folders.h"
#include "hubvane/RegistryValue.h"
#include "public/ProgramMessages.h"

#include <cstdlib>

namespace {

// Wakes the host's own loop for a kept device switch when nothing else arrives, ms.
constexpr UINT_PTR kSwitchTimer = 0x5400;
constexpr UINT kSwitchTimerMs = 50;

template <typename T>
T Bind(HMODULE library, LPCSTR name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

CSettingHost::CSettingHost(HWND window, std::function<void()> noDevice)
    : m_hWnd(window), m_noDevice(std::move(noDevice))
{}

// The library takes its page, GDI+ and window classes down in UnIntialPageInfo, never at unload.
CSettingHost::~CSettingHost()
{
    UnInitPage();
    UnloadSettingDll();
}

void CSettingHost::SwitchToDevice(int index)
{
    if (index == -1) {
        if (m_noDevice)
            m_noDevice();
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    CString key = m_SwitchDevice.GetKeyName(index);
    m_SwitchDevice.SetCurrentByName(key);
    CString path = m_SwitchDevice.GetPath(index);
    OutputDebugStringW(key + L"\n");

    UnInitPage();
    UnloadSettingDll();

    WCHAR folder[MAX_PATH] = {};
    bool usable = FormatBounded(folder, MAX_PATH, L"%s\\", path.GetString()) && IsAbsoluteFolder(folder);
    if (m_bDebug && m_strDebugName == key)
        usable = GetProgramFolder(folder);
    // A device folder that is empty, relative or too long gets no page and leaves the current folder.
    if (!usable)
        return;
    lstrcpyW(g_szCurDir, folder);
    LoadSettingDll(g_szCurDir);
    if (m_pfnInitialPageInfo) {
        m_pfnInitialPageInfo(m_hWnd);
        SetPreAndNext();
    }
}

BOOL CSettingHost::LoadSettingDll(LPCWSTR folder)
{
    WCHAR drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, file[MAX_PATH] = {};
    if (!folder || !IsAbsoluteFolder(folder)
        || _wsplitpath_s(folder, drive, _MAX_DRIVE, dir, _MAX_DIR, NULL, 0, NULL, 0) != 0
        || _wmakepath_s(file, MAX_PATH, drive, dir, L"Setting", L"dll") != 0)
        return TRUE;
    m_hSettingDll = LoadLibraryW(file);
    if (!m_hSettingDll)
        return TRUE;
    m_pfnInitialPageInfo = Bind<PFN_InitialPageInfo>(m_hSettingDll, "InitialPageInfo");
    m_pfnSetPreAndNextDev = Bind<PFN_SetPreAndNextDev>(m_hSettingDll, "SetPreAndNextDev");
    m_pfnUnIntialPageInfo = Bind<PFN_UnIntialPageInfo>(m_hSettingDll, "UnIntialPageInfo");
    m_pfnProcessFunction = Bind<PFN_ProcessFunction>(m_hSettingDll, "ProcessFunction");
    m_pfnProcessParentDef = Bind<PFN_ProcessParentDef>(m_hSettingDll, "ProcessParentDef");
    m_pfnDllPreTranslateMessage = Bind<PFN_DllPreTranslateMessage>(m_hSettingDll, "DllPreTranslateMessage");
    m_pfnExit = GetProcAddress(m_hSettingDll, "ZT800EXIT");
    return TRUE;
}

BOOL CSettingHost::UnloadSettingDll()
{
    m_pfnInitialPageInfo = NULL;
    m_pfnSetPreAndNextDev = NULL;
    m_pfnUnIntialPageInfo = NULL;
    m_pfnProcessFunction = NULL;
    m_pfnProcessParentDef = NULL;
    m_pfnDllPreTranslateMessage = NULL;
    if (m_hSettingDll && !m_pfnExit)
        FreeLibrary(m_hSettingDll);
    m_pfnExit = NULL;
    m_hSettingDll = NULL;
    return TRUE;
}

void CSettingHost::SetPreAndNext()
{
    CString previous = m_SwitchDevice.GetPrevPluggedName(-1);
    CString next = m_SwitchDevice.GetNextPluggedName(-1);
    if (m_pfnSetPreAndNextDev)
        m_pfnSetPreAndNextDev(previous, next);
}

void CSettingHost::UnInitPage()
{
    if (m_pfnUnIntialPageInfo)
        m_pfnUnIntialPageInfo();
}

void CSettingHost::OnDeviceSwitch(LPARAM direction)
{
    CString target = static_cast<LONG_PTR>(direction) < 0 ? m_SwitchDevice.GetPrevPluggedName(-1)
                                                          : m_SwitchDevice.GetNextPluggedName(-1);
    SwitchToDevice(m_SwitchDevice.FindIndexByName(target));
}

void CSettingHost::AskSwitch(LPARAM direction)
{
    m_switchAsked = true;
    m_switchDirection = direction;
    SetTimer(m_hWnd, kSwitchTimer, kSwitchTimerMs, NULL);
}

void CSettingHost::OnDeviceChanged(WPARAM wParam)
{
    m_SwitchDevice.Refresh();
    SetPreAndNext();
    const int plugged = m_SwitchDevice.IsPlugged(m_SwitchDevice.GetKeyName(m_SwitchDevice.GetCurrent())) != 0 ? 1 : 0;
    const int agreed = m_pfnProcessFunction ? m_pfnProcessFunction(WM_KALVOR_DEVICE_CHANGED, wParam, plugged) : 0;
    // The launcher ends when its device has gone and the page agrees.
    if (!plugged && agreed == 1)
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CSettingHost::RouteDefault(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KALVOR_DEVICE_SWITCH)
        AskSwitch(lParam);
    else if (message == WM_TIMER && wParam == kSwitchTimer)
        return;
    else if (message == WM_KALVOR_DEVICE_CHANGED)
        OnDeviceChanged(wParam);
    else if (message > WM_USER) {
        if (m_pfnProcessFunction)
            m_pfnProcessFunction(message, wParam, lParam);
    } else if (message < WM_USER) {
        if (m_pfnProcessParentDef)
            m_pfnProcessParentDef(message, wParam, lParam);
    }
}

BOOL CSettingHost::PreTranslate(MSG* message)
{
    const bool toHost = message->hwnd == m_hWnd && m_hWnd;
    const bool switchMessage = toHost && message->message == WM_KALVOR_DEVICE_SWITCH;
    if (switchMessage)
        AskSwitch(message->lParam);
    if (m_switchAsked && !m_switching) {
        m_switchAsked = false;
        KillTimer(m_hWnd, kSwitchTimer);
        m_switching = true;
        OnDeviceSwitch(m_switchDirection);
        m_switching = false;
    }
    if (switchMessage || (toHost && message->message == WM_TIMER && message->wParam == kSwitchTimer))
        return TRUE;
    if (m_pfnDllPreTranslateMessage && m_pfnDllPreTranslateMessage(message))
        return TRUE;
    // Esc and Enter never end or default the modal main window.
    return message->message == WM_KEYDOWN && (message->wParam == VK_ESCAPE || message->wParam == VK_RETURN);
}
