// COSDApp and the program's one application object.
#include "osd/OSDApp.h"

#include "osd/OsdTables.h"

#include <commctrl.h>

COSDApp theApp;

COSDApp::COSDApp() : CWinAppEx(L"OSD") {}

BOOL COSDApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    ::InitCommonControlsEx(&controls);
    CWinAppEx::InitInstance();
    // The class library's default key; nothing is stored under it.
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    m_hMutex = ::CreateMutexW(nullptr, FALSE, kOsdMutexName);
    if (!m_hMutex)
        return FALSE;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        return FALSE;
    }
    if (!m_triggerWindow.CreateTriggerWindow())
        return FALSE;
    m_pMainWnd = &m_triggerWindow;
    return TRUE;
}

int COSDApp::ExitInstance()
{
    if (m_triggerWindow.m_hWnd)
        m_triggerWindow.DestroyWindow();
    if (m_hMutex) {
        ::CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    return CWinAppEx::ExitInstance();
}
