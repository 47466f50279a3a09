// The application object and the six exports of Setting.dll (named and numbered in Setting.def).
#include "setting/page/DLLSettingApp.h"

#include "setting/controls/RgnWnd.h"
#include "setting/controls/SkinScrollWnd.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/SettingExports.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"

namespace {

CDLLSettingApp theApp;

RegisteredMessages g_messages = {};

// The module-wide values: one set per loaded library, alive from load to unload.
CString g_previousDevice;
CString g_nextDevice;
CWnd g_parentWindow;
CDTCfgDlg* g_page = nullptr;

void SetModuleFolderFromInstance(HINSTANCE instance)
{
    WCHAR path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    WCHAR drive[_MAX_DRIVE] = {}, directory[_MAX_DIR] = {};
    if (_wsplitpath_s(path, drive, _MAX_DRIVE, directory, _MAX_DIR, nullptr, 0, nullptr, 0) != 0)
        return;
    WCHAR folder[MAX_PATH] = {};
    if (_wmakepath_s(folder, MAX_PATH, drive, directory, nullptr, nullptr) != 0)
        return;
    SetModuleFolder(folder);
}

// The page goes, and with it the library's hold on the host window (the host's window itself stays).
void DestroyPage()
{
    if (g_page) {
        if (g_page->m_hWnd)
            g_page->DestroyWindow();
        delete g_page;
        g_page = nullptr;
    }
    if (g_parentWindow.m_hWnd)
        g_parentWindow.Detach();
}

}  // namespace

CDLLSettingApp::CDLLSettingApp() : CWinApp(L"Setting") {}

BOOL CDLLSettingApp::InitInstance()
{
    g_messages.bitmapEditKillFocus = ::RegisterWindowMessageW(L"BitmapEdit_KillFocus");
    g_messages.comboListReturn = ::RegisterWindowMessageW(L"WM_XCOMBOLIST_VK_RETURN");
    g_messages.comboListEscape = ::RegisterWindowMessageW(L"WM_XCOMBOLIST_VK_ESCAPE");
    g_messages.comboListKeyDown = ::RegisterWindowMessageW(L"WM_XCOMBOLIST_KEYDOWN");
    g_messages.comboListButtonUp = ::RegisterWindowMessageW(L"WM_XCOMBOLIST_LBUTTONUP");
    return CWinApp::InitInstance();
}

const RegisteredMessages& LibraryMessages()
{
    return g_messages;
}

extern "C" BOOL DllPreTranslateMessage(MSG* msg)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!msg)
        return FALSE;
    return AfxGetApp()->PreTranslateMessage(msg);
}

extern "C" int InitialPageInfo(HWND host)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxGdiplusStartup();
    SetModuleFolderFromInstance(AfxGetInstanceHandle());
    // The host calls this once per page; a stray second call replaces the page rather than leaking it.
    DestroyPage();
    if (host)
        g_parentWindow.Attach(host);
    g_page = new CDTCfgDlg;
    g_page->SetPrevNextDevice(g_previousDevice, g_nextDevice);
    if (g_page->Create(IDD_SETTING_PAGE, &g_parentWindow))
        g_page->ShowWindow(SW_SHOW);
    return 1;
}

extern "C" int ProcessFunction(UINT, WPARAM, LPARAM)
{
    return 1;
}

extern "C" int SetPreAndNextDev(LPCWSTR previous, LPCWSTR next)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    g_previousDevice = previous ? previous : L"";
    g_nextDevice = next ? next : L"";
    if (!g_page)
        return 0;
    g_page->SetPrevNextDevice(g_previousDevice, g_nextDevice);
    return 1;
}

// Everything the page set up goes here and not at unload: DllMain runs under the loader lock, where
// GdiplusShutdown and window teardown can deadlock. The host calls this before it frees the library.
extern "C" void UnIntialPageInfo()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DestroyPage();
    AfxGdiplusShutdown();
    // No window of these classes is left once the page has gone.
    UnregisterRgnButtonClass();
    UnregisterSkinScrollFrameClass();
}

CDTCfgDlg* CurrentPage()
{
    return g_page;
}

const CString& StoredPreviousDevice()
{
    return g_previousDevice;
}

const CString& StoredNextDevice()
{
    return g_nextDevice;
}
