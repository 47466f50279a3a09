// CWinApp: the module's one application object. In a program the library's wWinMain runs InitInstance, then
// Run (the message loop) unless InitInstance answered FALSE, then ExitInstance. In a DLL the library's DllMain
// runs InitInstance at load and ExitInstance at unload. So a program defines no wWinMain (it links with -municode)
// and a DLL no DllMain of its own.
#pragma once

#include "classlib/CmdTarget.h"
#include "classlib/ModuleState.h"
#include "classlib/String.h"

class CWnd;

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Called once at start; FALSE ends the program without a message loop.
    virtual BOOL InitInstance();
    // Called once at the end; answers the exit code (WM_QUIT's, or 0). The loop's WM_QUIT is posted when the
    // main window (m_pMainWnd) is destroyed.
    virtual int ExitInstance();
    // The message loop: until WM_QUIT, then ExitInstance.
    virtual int Run();
    // Called by the message loops for each message: the message's window and its parents up to the main window,
    // then the main window when the message's window is not of its family.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called when the loop finds its queue empty; deletes the temporary wrappers. TRUE asks for more idle time.
    virtual BOOL OnIdle(LONG count);

    // Names the registry key under HKCU\Software where the application keeps its settings.
    void SetRegistryKey(LPCWSTR company);
    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCWSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HICON LoadStandardIcon(LPCWSTR name) const { return ::LoadIconW(nullptr, name); }
    HCURSOR LoadStandardCursor(LPCWSTR name) const { return ::LoadCursorW(nullptr, name); }

    // The standard help command: the system has no help file, so nothing happens.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    int m_nExitCode = 0;
    CString m_strRegistryKey;
    DECLARE_MESSAGE_MAP()
};

// The extended application class of the class library; nothing beyond CWinApp is used.
class CWinAppEx : public CWinApp
{
    DECLARE_DYNAMIC(CWinAppEx)
public:
    explicit CWinAppEx(LPCWSTR appName = nullptr) : CWinApp(appName) {}
};

// The program entry's work: the application object's InitInstance, Run and ExitInstance.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int cmdShow);
// PreTranslateMessage of the current module's application object, or the window walk when there is none.
BOOL AfxPreTranslateMessage(MSG* msg);
// A message box owned by the main window (or the active window), titled with the application's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
// Dialogs here hold no ActiveX controls; kept so application start-up reads as the class library's.
inline void AfxEnableControlContainer() {}
