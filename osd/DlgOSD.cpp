// CDlgOSD, the OSD popup.
#include "osd/DlgOSD.h"

#include "classlib/ModuleState.h"
#include "osd/resource.h"

BEGIN_MESSAGE_MAP(CDlgOSD, CDialog)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgOSD::CDlgOSD(const OsdPictureRow& picture, UINT value, UINT time, UINT serial, HWND notify)
    : CDialog(IDD_OSD_DIALOG), m_time(time), m_value(value), m_row(picture), m_serial(serial), m_notify(notify)
{}

BOOL CDlgOSD::Show()
{
    if (!Create(IDD_OSD_DIALOG))
        return FALSE;
    // Shown without taking the activation: the user's program keeps the keyboard.
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

BOOL CDlgOSD::LoadPng(UINT resource, COsdPicture& image)
{
    return image.Load(AfxGetResourceHandle(), resource);
}

int CDlgOSD::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    m_user32 = ::LoadLibraryW(L"User32.DLL");
    if (!m_user32) {
        ::MessageBoxW(nullptr, L"User32.dll ERROR!", L"OSD", MB_OK | MB_ICONERROR);
        ::PostQuitMessage(0);
        return -1;
    }
    m_updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowProc>(
        reinterpret_cast<void*>(::GetProcAddress(m_user32, "UpdateLayeredWindow")));
    m_blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    LoadPng(m_row.picture, m_picture);
    for (size_t i = 0; i < kOsdSpriteCount; ++i)
        LoadPng(kOsdSpritePictures[i], m_sprites[i]);
    m_width = m_picture.Width();
    m_height = m_picture.Height();
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_width, m_height, SWP_NOACTIVATE);
    return 0;
}

BOOL CDlgOSD::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(kOsdPopupTitle);
    SetTimer(kOsdCloseTimerId, m_time);
    Draw();
    Place();
    // FALSE: no default focus, which would activate the popup (it has no controls to take it).
    return FALSE;
}

void CDlgOSD::OnTimer(UINT_PTR id)
{
    if (id == kOsdCloseTimerId)
        PostMessage(WM_CLOSE);
    Default();
}

void CDlgOSD::OnPaint()
{
    // The layered window keeps the content it was handed; painting only validates.
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
}

void CDlgOSD::OnCancel()
{
    DestroyWindow();
}

void CDlgOSD::OnDestroy()
{
    Default();
    m_picture.Reset();
    for (COsdPicture& sprite : m_sprites)
        sprite.Reset();
    if (m_user32) {
        ::FreeLibrary(m_user32);
        m_user32 = nullptr;
        m_updateLayeredWindow = nullptr;
    }
}

void CDlgOSD::PostNcDestroy()
{
    if (m_notify)
        ::PostMessageW(m_notify, WM_OSD_POPUP_ENDED, m_serial, 0);
}

BOOL CDlgOSD::Draw()
{
    HDC windowDC = ::GetDC(m_hWnd);
    COsdCanvas canvas;
    BOOL updated = FALSE;
    m_blend.SourceConstantAlpha = 254;
    if (canvas.Create(windowDC, m_width, m_height)
        && canvas.Draw(m_picture, OsdOverlaysFor(m_row.drawing, m_value), m_sprites, kOsdSpriteCount)) {
        if (!(GetExStyle() & WS_EX_LAYERED))
            ModifyStyleEx(0, WS_EX_LAYERED);
        RECT window;
        GetWindowRect(&window);
        POINT topLeft = {window.left, window.top};
        SIZE size = {m_width, m_height};
        POINT source = {0, 0};
        if (m_updateLayeredWindow)
            updated = m_updateLayeredWindow(m_hWnd, windowDC, &topLeft, &size, canvas.GetDC(), &source, 0, &m_blend,
                                            ULW_ALPHA);
    }
    ::ReleaseDC(m_hWnd, windowDC);
    return updated;
}

void CDlgOSD::Place()
{
    m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    m_screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    POINT position = OsdPopupPosition(m_screenWidth, m_screenHeight, m_width, m_height);
    MoveWindow(position.x, position.y, m_width, m_height, TRUE);
}
