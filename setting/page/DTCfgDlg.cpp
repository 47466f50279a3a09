// The settings page frame: dark skin background, drags the launcher window by its background.
#include "setting/page/DTCfgDlg.h"

#include "public/ProgramMessages.h"
#include "setting/page/resource.h"

BEGIN_MESSAGE_MAP(CDTCfgDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDTCfgDlg::CDTCfgDlg() : CDialog(IDD_SETTING_PAGE) {}

void CDTCfgDlg::SetPrevNextDevice(LPCWSTR previous, LPCWSTR next)
{
    m_previous = previous ? previous : L"";
    m_next = next ? next : L"";
}

BOOL CDTCfgDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The title is set here: a template caption would bring a caption frame with it.
    SetWindowText(TITLE_SETTINGS_PAGE);
    RECT client = {};
    if (HWND parent = ::GetParent(m_hWnd))
        ::GetClientRect(parent, &client);
    SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CDTCfgDlg::OnEraseBkgnd(CDC* dc)
{
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(24, 24, 28));
    dc->FillSolidRect(0, 0, client.right, 3, RGB(200, 16, 32));
    return TRUE;
}

void CDTCfgDlg::OnLButtonDown(UINT, CPoint point)
{
    // Skinned windows have no caption: a press on the background moves the launcher window.
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}
