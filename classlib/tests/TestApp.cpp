// A program whose entry point is the library's: with "modal" its InitInstance runs a dialog and answers FALSE
// (exit code 37 when the dialog ended with 7); otherwise its main window closes itself and Run's loop ends
// (exit code 5 when the loop ended because the main window went).
#include "classlib/Dialog.h"
#include "classlib/WinApp.h"
#include "classlib/tests/TestResource.h"

#include <cwchar>

namespace {

const UINT WM_END = WM_APP + 3;

class CSelfEndingDialog : public CDialog
{
public:
    CSelfEndingDialog() : CDialog(IDD_PROBE) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_END);
        return TRUE;
    }

protected:
    LRESULT OnEnd(WPARAM, LPARAM)
    {
        EndDialog(7);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfEndingDialog, CDialog)
ON_MESSAGE(WM_END, OnEnd)
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        if (m_lpCmdLine && wcsstr(m_lpCmdLine, L"modal")) {
            CSelfEndingDialog dialog;
            m_pMainWnd = &dialog;
            m_dialogResult = dialog.DoModal();
            m_pMainWnd = nullptr;
            return FALSE;
        }
        m_main = new CWnd;
        if (!m_main->CreateEx(0, nullptr, L"classlib test main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = m_main;
        m_main->PostMessage(WM_CLOSE);
        return TRUE;
    }
    int ExitInstance() override
    {
        int code = CWinApp::ExitInstance();
        bool mainWentFirst = m_main && !m_main->m_hWnd && !m_pMainWnd;
        delete m_main;
        if (m_dialogResult == 7 && AfxGetApp() == this)
            return 37;
        return mainWentFirst && code == 0 ? 5 : 99;
    }

private:
    INT_PTR m_dialogResult = 0;
    CWnd* m_main = nullptr;
};

CTestApp theApp;

}  // namespace
