// A program whose entry point is the library's: with "modal" its InitInstance runs a dialog and answers FALSE
// (exit code 37 when the dialog ended with 7); otherwise Run's loop runs until WM_QUIT 5.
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
    LRESULT OnEnd(WPARAM, LPARAM) { EndDialog(7); return 0; }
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
        ::PostQuitMessage(5);
        return TRUE;
    }
    int ExitInstance() override
    {
        int code = CWinApp::ExitInstance();
        return m_dialogResult == 7 && AfxGetApp() == this ? 37 : code;
    }

private:
    INT_PTR m_dialogResult = 0;
};

CTestApp theApp;

}  // namespace
