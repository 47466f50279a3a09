// CHubvaneApp and the program's static objects.
#include "hubvane/HubvaneApp.h"

#include "hubvane/HubvaneDlg.h"

#include <ole2.h>

CHubvaneApp theApp;

BOOL CHubvaneApp::InitInstance()
{
    CWinAppEx::InitInstance();
    if (FAILED(::OleInitialize(nullptr)))
        ::OutputDebugStringW(L"Ole init faile");
    SetRegistryKey(L"本機 AppWizard 所產生的應用程式");

    m_hMutex = ::CreateMutexW(nullptr, FALSE, L"KALVOR QEV SYSTEM_Hubvane");
    if (m_hMutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        return FALSE;
    }

    // Other programs find the launcher by its title; the class is registered under the same name.
    WNDCLASSW dialogClass = {};
    if (::GetClassInfoW(nullptr, L"#32770", &dialogClass)) {
        dialogClass.lpszClassName = L"KALVOR QEV SYSTEM";
        ::RegisterClassW(&dialogClass);
    }

    CHubvaneDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

int CHubvaneApp::ExitInstance()
{
    if (m_hMutex) {
        ::ReleaseMutex(m_hMutex);
        ::CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    return CWinAppEx::ExitInstance();
}
