// CHubvaneDlg: the launcher's main window.
#include "hubvane/HubvaneDlg.h"

#include "hubvane/Folders.h"
#include "hubvane/ImageProcess.h"
#include "hubvane/PictureObjects.h"
#include "hubvane/SkinXml.h"
#include "hubvane/WarningDlg.h"
#include "hubvane/resource.h"

BEGIN_MESSAGE_MAP(CHubvaneDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CHubvaneDlg::CHubvaneDlg(CWnd* parent)
    : CDialog(IDD_HUBVANE_DIALOG, parent), m_Host(nullptr, [this] { ShowNoDeviceWarning(); })
{
    m_hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CHubvaneDlg::~CHubvaneDlg() = default;

void CHubvaneDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
}

void CHubvaneDlg::ShowNoDeviceWarning()
{
    CWarningDlg warning(this, L"", L"", 0);
    warning.DoModal();
}

BOOL CHubvaneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Host.SetWindow(m_hWnd);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    GetProgramFolder(g_szCurDir);
    SetWindowText(L"KALVOR QEV SYSTEM");

    CString path;
    path.Format(L"%sFrameSkins.xml", g_szCurDir);
    LoadXmlFile(g_xmlFrameSkins, path);
    path.Format(L"%sFrameButtons.xml", g_szCurDir);
    LoadXmlFile(g_xmlFrameButtons, path);
    LoadSkin();

    CSwitchDevice& devices = m_Host.Devices();
    const int remembered = devices.FindIndexByName(CSwitchDevice::GetExitDeviceName());
    SwitchToDevice(ChooseStartDevice(g_DeviceList, remembered));

    CenterWindow(CWnd::GetDesktopWindow());
    return TRUE;
}

void CHubvaneDlg::LoadSkin()
{
    CString mask;
    mask.Format(L"%sskins\\", g_szCurDir);
    mask += GetXmlValue(g_xmlFrameSkins, L"BASE", L"BK_MASK");
    CBitmap picture;
    SIZE size = {};
    LoadPictureFile(mask, picture, &size);
    if (picture.GetSafeHandle()) {
        HRGN region = BitmapToRegion(static_cast<HBITMAP>(picture.GetSafeHandle()), RGB(255, 255, 255), 0);
        // The system owns the region once the window has it.
        if (region && !SetWindowRgn(region, TRUE))
            ::DeleteObject(region);
        MoveWindow(0, 0, size.cx, size.cy, TRUE);
    }
    const bool debug = IsDebugSwitchOn(GetXmlValue(g_xmlFrameSkins, L"DEBUG", L"DEBUG"));
    m_Host.SetDebug(debug, GetXmlValue(g_xmlFrameSkins, L"DEBUG", L"DEBUG_NAME"));
}

void CHubvaneDlg::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(&client);
    const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
    const int x = (client.right - client.left - cx + 1) / 2, y = (client.bottom - client.top - cy + 1) / 2;
    if (m_hIcon)
        ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

HCURSOR CHubvaneDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

BOOL CHubvaneDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CHubvaneDlg::OnLButtonDown(UINT flags, CPoint point)
{
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}

void CHubvaneDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_Host.UnInitPage();
    UnloadSettingDll();
}

void CHubvaneDlg::OnClose()
{
    Default();
}

BOOL CHubvaneDlg::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}

LRESULT CHubvaneDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_Host.RouteDefault(message, wParam, lParam);
    return CDialog::DefWindowProc(message, wParam, lParam);
}

BOOL CHubvaneDlg::PreTranslateMessage(MSG* msg)
{
    if (m_Host.PreTranslate(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
