// CSettingHost: loads the shown device's settings library into the launcher's main window and drives it.
#pragma once

#include "classlib/String.h"
#include "hubvane/SettingExports.h"
#include "hubvane/SwitchDevice.h"

#include <functional>

class CSettingHost
{
public:
    // window: the main window the page lives in; noDevice: shows the no-device warning (modal).
    CSettingHost(HWND window, std::function<void()> noDevice);
    ~CSettingHost();
    CSettingHost(const CSettingHost&) = delete;
    CSettingHost& operator=(const CSettingHost&) = delete;

    void SetWindow(HWND window) { m_hWnd = window; }
    void SetDebug(bool debug, const CString& name)
    {
        m_bDebug = debug;
        m_strDebugName = name;
    }

    // Shows the device at the index; -1: the no-device warning, then WM_CLOSE to the main window.
    void SwitchToDevice(int index);
    // Loads "Setting.dll" from an absolute folder ending in a backslash and binds the exports. A folder
    // that is empty, relative or too long is a failed load: nothing is bound. Always TRUE.
    BOOL LoadSettingDll(LPCWSTR folder);
    BOOL UnloadSettingDll();
    void SetPreAndNext();
    // The page goes (when one is bound); called before the main window is destroyed.
    void UnInitPage();

    // The library's part of the main window's default processing; the caller runs its base afterwards.
    // A device switch that reaches it came through another loop (a modal dialog of the library, whose page
    // and code are still running): it is kept, the last one asked wins, until the host's own loop runs.
    void RouteDefault(UINT message, WPARAM wParam, LPARAM lParam);
    // Called by the host's own message loop for each message: carries out a kept device switch, and a
    // switch posted to the main window, before anything else. TRUE when the host, the library or the
    // Esc/Enter rule handled the message; else the caller's base decides.
    BOOL PreTranslate(MSG* message);

    CSwitchDevice& Devices() { return m_SwitchDevice; }
    HMODULE Library() const { return m_hSettingDll; }
    bool HasPage() const { return m_pfnInitialPageInfo != NULL; }

private:
    void OnDeviceSwitch(LPARAM direction);
    void AskSwitch(LPARAM direction);
    void OnDeviceChanged(WPARAM wParam);

    HWND m_hWnd;
    std::function<void()> m_noDevice;
    HMODULE m_hSettingDll = NULL;
    PFN_InitialPageInfo m_pfnInitialPageInfo = NULL;
    PFN_SetPreAndNextDev m_pfnSetPreAndNextDev = NULL;
    PFN_UnIntialPageInfo m_pfnUnIntialPageInfo = NULL;
    PFN_ProcessFunction m_pfnProcessFunction = NULL;
    PFN_ProcessParentDef m_pfnProcessParentDef = NULL;
    PFN_DllPreTranslateMessage m_pfnDllPreTranslateMessage = NULL;
    FARPROC m_pfnExit = NULL;  // "ZT800EXIT": only its presence counts, the library then stays loaded
    CSwitchDevice m_SwitchDevice;
    bool m_switchAsked = false;  // a device switch waits for the host's own loop
    LPARAM m_switchDirection = 0;
    bool m_switching = false;  // a switch runs (its no-device warning has a loop of its own)
    bool m_bDebug = false;
    CString m_strDebugName;
};
