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
    void RouteDefault(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE when the library or the Esc/Enter rule handled the message; else the caller's base decides.
    BOOL PreTranslate(MSG* message);

    CSwitchDevice& Devices() { return m_SwitchDevice; }
    HMODULE Library() const { return m_hSettingDll; }
    bool HasPage() const { return m_pfnInitialPageInfo != NULL; }

private:
    void OnDeviceSwitch(LPARAM direction);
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
    bool m_bDebug = false;
    CString m_strDebugName;
};
