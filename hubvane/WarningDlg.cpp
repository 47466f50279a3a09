// CWarningDlg: the launcher's warning dialog.
#include "hubvane/WarningDlg.h"

#include "hubvane/Folders.h"
#include "hubvane/ImageProcess.h"
#include "hubvane/PictureObjects.h"
#include "hubvane/SkinXml.h"
#include "hubvane/resource.h"

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* parent, LPCWSTR text1, LPCWSTR text2, int style)
    : CDialog(IDD_WARNING_DIALOG, parent), m_nStyle(style), m_strText1(text1), m_strText2(text2)
{}

CWarningDlg::~CWarningDlg() = default;

void CWarningDlg::ButtonKeysOf(int style, LPCWSTR* okKey, LPCWSTR* cancelKey)
{
    switch (style) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
        *okKey = L"BUTTON_OK";
        *cancelKey = L"BUTTON_CANCEL";
        break;
    case 5:
        *okKey = L"BUTTON_OK_2";
        *cancelKey = L"BUTTON_CANCEL_2";
        break;
    default:
        *okKey = L"BUTTON_OK_3";
        *cancelKey = nullptr;
        break;
    }
}

int CWarningDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    BuildSkin();
    // No skin value names a mask for this dialog, so it stays rectangular unless one is ever loaded.
    m_hRegion = BitmapToRegion(static_cast<HBITMAP>(m_bmpMask.GetSafeHandle()), RGB(255, 255, 255), 0);
    if (m_hRegion && !SetWindowRgn(m_hRegion, TRUE))
        ::DeleteObject(m_hRegion);
    m_hRegion = nullptr;
    SetWindowText(L"QX4BWaning");
    return 0;
}

void CWarningDlg::BuildSkin()
{
    CString section;
    section.Format(L"WARN_%d", m_nStyle);
    CString folder = CString(g_szCurDir) + L"FrameSkins\\Warn\\";

    CBitmap over, down;
    SIZE size = {};
    LoadPictureFile(folder + GetXmlValue(g_xmlFrameSkins, section, L"MAIN_NORMAL"), m_bmpBackground, &size);
    LoadPictureFile(folder + GetXmlValue(g_xmlFrameSkins, section, L"MAIN_OVER"), over);
    LoadPictureFile(folder + GetXmlValue(g_xmlFrameSkins, section, L"MAIN_DOWN"), down);
    if (size.cx > 0 && size.cy > 0)
        MoveWindow(0, 0, size.cx, size.cy, TRUE);

    BUTTON_PIC_INFO pictures;
    pictures.pNormal = &m_bmpBackground;
    pictures.pOver = &over;
    pictures.pDown = &down;
    pictures.pDisabled = &m_bmpBackground;

    LPCWSTR okKey = nullptr, cancelKey = nullptr;
    ButtonKeysOf(m_nStyle, &okKey, &cancelKey);
    CreateSkinButton(m_btnOK, L"WARN_DLG", okKey, &pictures, this, TRUE, 1, 0, -1);
    if (cancelKey)
        CreateSkinButton(m_btnCancel, L"WARN_DLG", cancelKey, &pictures, this, TRUE, 1, 0, -1);
    CreateSkinButton(m_btnTitle, L"WARN_DLG", L"TEXT_TITLE", &pictures, this, TRUE, 1, 0, -1);
}

BOOL CWarningDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CWarningDlg::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client;
    GetClientRect(&client);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = m_bmpBackground.GetSafeHandle() ? ::SelectObject(memory, m_bmpBackground.GetSafeHandle()) : nullptr;
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    if (old)
        ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &paint);
}

BOOL CWarningDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWarningDlg::OnLButtonDown(UINT flags, CPoint point)
{
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}

BOOL CWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND from = reinterpret_cast<HWND>(lParam);
    if (from && from == m_btnOK.GetSafeHwnd())
        EndDialog(IDOK);
    else if (from && from == m_btnCancel.GetSafeHwnd())
        EndDialog(IDCANCEL);
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CWarningDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
