// CWinApp, the program entry and the application's message loop.
#include "classlib/WinApp.h"

#include "classlib/ModuleState.h"
#include "classlib/String.h"
#include "classlib/Wnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    state->m_pCurrentWinApp = this;
    m_hInstance = state->m_hCurrentInstanceHandle;
    m_pszAppName = appName;
}

CWinApp::~CWinApp()
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (state->m_pCurrentWinApp == this)
        state->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    AfxDeleteTemporaryObjects();
    return m_nExitCode;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    HWND main = CWnd::HandleOf(m_pMainWnd);
    if (CWnd::WalkPreTranslateTree(main, msg))
        return TRUE;
    // A window outside the main window's family (an unowned pop-up, a loaded library's window) still gives the
    // main window its turn.
    if (main && msg->hwnd) {
        HWND top = msg->hwnd;
        for (HWND up = ::GetParent(top); up; up = ::GetParent(up))
            top = up;
        if (top != main)
            return m_pMainWnd->PreTranslateMessage(msg);
    }
    return FALSE;
}

BOOL CWinApp::OnIdle(LONG)
{
    AfxDeleteTemporaryObjects();
    return FALSE;
}

int CWinApp::Run()
{
    MSG msg;
    for (;;) {
        for (LONG idle = 0; !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle); ++idle) {}
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            m_nExitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got == -1)
            break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCWSTR company)
{
    m_strRegistryKey = company;
    m_pszRegistryKey = m_strRegistryKey;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return LoadIcon(MAKEINTRESOURCEW(id));
}

HICON CWinApp::LoadIcon(LPCWSTR name) const
{
    return ::LoadIconW(AfxGetResourceHandle(), name);
}

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

void CWinApp::OnHelp() {}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    CWinApp* app = AfxGetApp();
    return app ? app->PreTranslateMessage(msg) : CWnd::WalkPreTranslateTree(nullptr, msg);
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = cmdShow;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

// A program that has an application object gets its entry point here (so it defines no wWinMain of its own).
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int cmdShow)
{
    return AfxWinMain(instance, previous, commandLine, cmdShow);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT)
{
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && main->m_hWnd ? main->m_hWnd : ::GetActiveWindow();
    LPCWSTR title = app && app->m_pszAppName ? app->m_pszAppName : L"";
    return ::MessageBoxW(owner, text, title, type);
}
