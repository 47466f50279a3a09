// Region windows from BMP files, and the four-state region button.
#include "setting/controls/RgnWnd.h"

#include "setting/controls/PictureFunctions.h"

namespace {

const WCHAR kClassName[] = L"Rgn Button";
const COLORREF kCutColour = RGB(255, 0, 200);

#pragma pack(push, 1)
struct BmpFileHeader
{
    WORD type;
    DWORD size;
    WORD reserved1, reserved2;
    DWORD offBits;
};
#pragma pack(pop)

std::string ReadAll(LPCWSTR path)
{
    std::string bytes;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size = {};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 64 * 1024 * 1024) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!::ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    ::CloseHandle(file);
    return bytes;
}

}  // namespace

HRGN RegionFromBmpBytes(const std::string& bytes, SIZE* size)
{
    if (bytes.size() < sizeof(BmpFileHeader) + sizeof(BITMAPINFOHEADER))
        return nullptr;
    BmpFileHeader file;
    BITMAPINFOHEADER info;
    memcpy(&file, bytes.data(), sizeof(file));
    memcpy(&info, bytes.data() + sizeof(file), sizeof(info));
    if (file.type != 0x4D42 || info.biSize != sizeof(BITMAPINFOHEADER))
        return nullptr;
    // Only 24-bit bottom-up rows are read; anything else keeps the window rectangular.
    if (info.biBitCount != 24 || info.biCompression != BI_RGB || info.biWidth <= 0 || info.biHeight <= 0
        || info.biWidth > 0x7FFF || info.biHeight > 0x7FFF)
        return nullptr;
    const unsigned long long stride = (static_cast<unsigned long long>(info.biWidth) * 3 + 3) & ~3ULL;
    const unsigned long long first = file.offBits ? file.offBits : sizeof(file) + sizeof(info);
    if (first + stride * static_cast<unsigned long long>(info.biHeight) > bytes.size())
        return nullptr;
    const int width = info.biWidth, height = info.biHeight;
    CRegionRuns runs;
    for (int stored = 0; stored < height; ++stored) {
        const BYTE* row = reinterpret_cast<const BYTE*>(bytes.data()) + first + stride * stored;
        const int y = height - 1 - stored;
        for (int x = 0; x < width; ++x) {
            int x0 = x;
            while (x < width && RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]) != kCutColour)
                ++x;
            if (x > x0)
                runs.Add(x0, x, y);
        }
    }
    if (size)
        *size = SIZE{width, height};
    HRGN region = runs.Finish();
    return region ? region : ::CreateRectRgn(0, 0, 0, 0);
}

void UnregisterRgnButtonClass()
{
    ::UnregisterClassW(kClassName, AfxGetInstanceHandle());
}

BEGIN_MESSAGE_MAP(CRgnWnd, CWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
AFX_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDown)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CRgnWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    WNDCLASSW existing = {};
    HINSTANCE instance = AfxGetInstanceHandle();
    // A second creation finds the class already there and reuses it.
    BOOL registered = ::GetClassInfoW(instance, kClassName, &existing);
    if (!registered) {
        WNDCLASSW wc = {};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        registered = ::RegisterClassW(&wc) != 0;
    }
    if (registered)
        cs.lpszClass = kClassName;
    return CWnd::PreCreateWindow(cs);
}

int CRgnWnd::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    SIZE size = {};
    HRGN shape = RegionFromBmpBytes(ReadAll(m_strNormal), &size);
    if (!shape)
        return 0;
    m_region.DeleteObject();
    m_region.Attach(shape);
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, shape, nullptr, RGN_COPY);
    if (!SetWindowRgn(copy, TRUE))
        ::DeleteObject(copy);
    MoveWindow(0, 0, size.cx, size.cy, TRUE);
    return 0;
}

BOOL CRgnWnd::InRegion(CPoint point) const
{
    return m_region.GetSafeHandle() && m_region.PtInRegion(point);
}

void CRgnWnd::OnPaint()
{
    CPaintDC dc(this);
    CBitmap face;
    CSize size;
    LoadPictureFile(m_inside ? m_strPressed : m_strNormal, face, size);
    if (!face.GetSafeHandle())
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&face);
    dc.BitBlt(0, 0, 200, 200, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CRgnWnd::OnLButtonDown(UINT, CPoint point)
{
    m_pressed = 1;
    SetCapture();
    m_inside = InRegion(point) ? 1 : 0;
    Invalidate();
    Default();
}

void CRgnWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_pressed) {
        int inside = InRegion(point) ? 1 : 0;
        if (inside != m_inside) {
            m_inside = inside;
            Invalidate();
        }
    }
    Default();
}

void CRgnWnd::OnLButtonUp(UINT, CPoint)
{
    m_pressed = 0;
    m_inside = 0;
    ::ReleaseCapture();
    Invalidate();
    Default();
}

BEGIN_MESSAGE_MAP(CRgnButton, CRgnWnd)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
AFX_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDown)
END_MESSAGE_MAP()

CRgnButton::~CRgnButton()
{
    for (HBITMAP bitmap : {m_normal, m_hover, m_down, m_disabled})
        if (bitmap)
            ::DeleteObject(bitmap);
}

LRESULT CRgnButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CRgnWnd::WindowProc(message, wParam, lParam);
}

void CRgnButton::OnLButtonDown(UINT, CPoint point)
{
    m_pressed = 1;
    SetCapture();
    if (InRegion(point))
        m_state = 2;
    else
        m_inside = 0;
    Invalidate();
    Default();
}

void CRgnButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!(m_toggle && m_state == 2)) {
        KillTimer(0);
        int state = m_inside ? 2 : 1;
        if (state != m_state) {
            m_state = state;
            Invalidate();
        }
        SetTimer(0, 50);
    }
    CRgnWnd::OnMouseMove(flags, point);
}

void CRgnButton::OnTimer(UINT_PTR id)
{
    if (id == 0) {
        KillTimer(0);
        POINT cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (!InRegion(cursor) && m_state == 1 && ::GetCapture() != m_hWnd) {
            m_state = 0;
            Invalidate();
        }
    }
    Default();
}

void CRgnButton::OnLButtonUp(UINT, CPoint point)
{
    m_pressed = 0;
    m_inside = 0;
    if (m_toggle && m_state == 2)
        m_on = !m_on;
    m_state = 0;
    ::ReleaseCapture();
    Invalidate();
    Default();
    HWND parent = ::GetParent(m_hWnd);
    if (InRegion(point) && parent)
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CRgnButton::OnPaint()
{
    CPaintDC dc(this);
    if (!IsWindowEnabled())
        m_state = 3;
    else if (m_state == 3)
        m_state = 0;
    HBITMAP shown = m_on ? m_down
        : m_state == 1   ? m_hover
        : m_state == 2   ? m_down
        : m_state == 3   ? m_disabled
                         : m_normal;
    if (!shown)
        return;
    BITMAP info = {};
    ::GetObjectW(shown, sizeof(info), &info);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, shown);
    ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
