// The update progress window.
#include "pelkohid_win8/ProgressDlg.h"

#include "pelkohid_win8/PictureRoutines.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/resource.h"

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

void CProgressDlg::SetPos(int pos)
{
    m_marker.SetPos(pos);
}

void CProgressDlg::DoDataExchange(CDataExchange*) {}

BOOL CProgressDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_marker.SetRange(0, 100);
    return TRUE;
}

int CProgressDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    LoadSkin();
    // White (key -1, tolerance 0) lies outside the bar.
    if (HRGN region = BitmapToRegion(m_bmpMask, static_cast<COLORREF>(-1), 0))
        SetWindowRgn(region, TRUE);
    SetWindowText(L"TAMB_PROCESSBAR");
    return 0;
}

void CProgressDlg::LoadSkin()
{
    WCHAR path[MAX_PATH];
    CSize size;
    swprintf(path, MAX_PATH, L"%lsskins\\updatebar_Mask.BMP", g_szProgramFolder);
    LoadPictureFile(nullptr, path, m_bmpMask, size);
    CSize barSize(0, 0);
    swprintf(path, MAX_PATH, L"%lsskins\\updatebar_n.jpg", g_szProgramFolder);
    LoadPictureFile(nullptr, path, m_bmpBackground, barSize);
    m_nBarWidth = barSize.cx;
    m_nBarHeight = barSize.cy;
    CBitmap fill;
    swprintf(path, MAX_PATH, L"%lsskins\\updatebar_o.jpg", g_szProgramFolder);
    LoadPictureFile(nullptr, path, fill, size);

    WCHAR caption[256] = {};
    swprintf(path, MAX_PATH, L"%lsskins\\string_Nimbrel.ini", g_szProgramFolder);
    ::GetPrivateProfileStringW(L"TRAY_STRING", L"3", L"", caption, ARRAYSIZE(caption), path);
    m_strCaption = caption;

    const CRect bar(0, 0, m_nBarWidth, m_nBarHeight);
    m_marker.Create(bar, this, 0, m_strCaption);
    m_marker.SetBitmaps(0, 0, m_nBarWidth, m_nBarHeight, m_bmpBackground, fill);
}

void CProgressDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bmpBackground.GetSafeHandle())
        return;
    CRect client;
    GetClientRect(&client);
    CDC picture;
    if (!picture.CreateCompatibleDC(&dc))
        return;
    CBitmap* old = picture.SelectObject(&m_bmpBackground);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &picture, 0, 0, SRCCOPY);
    picture.SelectObject(old);
}

void CProgressDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_bmpMask.DeleteObject();
    m_bmpBackground.DeleteObject();
}
