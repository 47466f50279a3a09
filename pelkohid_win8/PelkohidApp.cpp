// The service's application object.
#include "pelkohid_win8/PelkohidApp.h"

#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "public/ProgramMessages.h"

BEGIN_MESSAGE_MAP(CPelkohidApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CPelkohidApp theApp;

CPelkohidApp::CPelkohidApp() : CWinApp(L"VELMARO RAVIVA") {}

BOOL CPelkohidApp::InitInstance()
{
    m_hMutex = CreateMutexW(nullptr, FALSE, MUTEX_HID_SERVICE);
    if (m_hMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        return FALSE;
    }
    SetProgramFolder();
    m_pServiceWnd = new CPelkohidDlg;
    if (!m_pServiceWnd->Create())
        return FALSE;
    m_pMainWnd = m_pServiceWnd;
    return TRUE;
}

int CPelkohidApp::ExitInstance()
{
    delete m_pServiceWnd;
    m_pServiceWnd = nullptr;
    m_pMainWnd = nullptr;
    if (m_hMutex) {
        ReleaseMutex(m_hMutex);
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}
