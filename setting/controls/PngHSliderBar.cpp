// The level slider: pictures, painting, and the value under the mouse while dragging and at the release.
#include "setting/controls/PngHSliderBar.h"

#include "classlib/Image.h"
#include "public/ProgramMessages.h"
#include "setting/controls/PictureFunctions.h"

#include <gdiplus.h>

namespace {

// The file as a GDI bitmap through the class library's loader; the bitmap stays empty when it fails.
void LoadGdiForm(LPCWSTR file, CBitmap& bitmap, CSize& size)
{
    CImage image;
    if (!file || FAILED(image.Load(file)))
        return;
    size = CSize(image.GetWidth(), image.GetHeight());
    bitmap.Attach(image.Detach());
}

// The file as a GDI+ bitmap, or null when it cannot be read.
Gdiplus::Bitmap* LoadGdiplusForm(LPCWSTR file)
{
    if (!file)
        return nullptr;
    auto* bitmap = new Gdiplus::Bitmap(file);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

void Release(Gdiplus::Bitmap*& bitmap)
{
    delete bitmap;
    bitmap = nullptr;
}

// Copies the bitmap's top-left width x height to (0, 0) of dc; a missing picture is skipped.
void Blit(HDC dc, CBitmap& bitmap, int width, int height)
{
    if (!bitmap.GetSafeHandle() || width <= 0 || height <= 0)
        return;
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap.GetSafeHandle());
    ::BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPngHSliderBar, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CPngHSliderBar::~CPngHSliderBar()
{
    ReleaseThumbs();
}

BOOL CPngHSliderBar::Create(const RECT& rect, CWnd* parent, UINT id)
{
    m_rect = rect;
    m_parent = HandleOf(parent);
    m_id = id;
    m_minimum = 0;
    m_maximum = 10;
    m_position = 0;
    return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CPngHSliderBar::SetBitmaps(CBitmap& first, CBitmap& second, int x, int y, int right, int bottom)
{
    m_railBackground.DeleteObject();
    m_railFill.DeleteObject();
    CClientDC dc(this);
    CopyBitmapArea(m_railBackground, &dc, first, x, y, right, bottom);
    CopyBitmapArea(m_railFill, &dc, second, x, y, right, bottom);
}

void CPngHSliderBar::SetPngImages(LPCWSTR thumbFile, LPCWSTR secondFile, LPCWSTR hoverFile, BYTE vertical)
{
    ReleaseThumbs();
    CSize thumbSize(0, 0), unused;
    LoadGdiForm(thumbFile, m_thumb, thumbSize);
    LoadGdiForm(secondFile, m_second, unused);
    LoadGdiForm(hoverFile, m_hover, unused);
    m_thumbImage = LoadGdiplusForm(thumbFile);
    m_secondImage = LoadGdiplusForm(secondFile);
    m_hoverImage = LoadGdiplusForm(hoverFile);
    m_thumbWidth = thumbSize.cx;
    m_thumbHeight = thumbSize.cy;
    m_vertical = vertical;
}

void CPngHSliderBar::SetRangeMax(int maximum)
{
    if ((m_minimum != 0 || maximum != m_maximum) && m_hWnd)
        Invalidate();
    m_minimum = 0;
    m_maximum = maximum;
    if (m_position < 0)
        m_position = 0;
    if (m_position > m_maximum)
        m_position = m_maximum;
}

void CPngHSliderBar::SetPos(int value)
{
    if (value == m_position)
        return;
    m_position = value;
    if (m_hWnd)
        Invalidate(TRUE);
}

LevelSliderMetrics CPngHSliderBar::Metrics() const
{
    return LevelSliderMetrics{m_rect.Width(), m_rect.Height(), m_thumbWidth, m_thumbHeight, m_minimum, m_maximum};
}

// point: the slider's client coordinates; the value is taken along the stored rectangle in the parent's.
int CPngHSliderBar::ValueAt(CPoint point) const
{
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &point, 1);
    return LevelSliderValueAt(Metrics(), point.y - m_rect.top, m_roundingAddend);
}

void CPngHSliderBar::UpdateThumbHover(CPoint point)
{
    const RECT thumb = LevelSliderThumbRect(Metrics(), m_position, m_vertical != 0);
    const BOOL hover = ::PtInRect(&thumb, point);
    if (hover != m_thumbHover) {
        m_thumbHover = hover;
        Invalidate();
    }
}

void CPngHSliderBar::Report(int value) const
{
    ::PostMessageW(m_parent, WM_USER_SLIDER_MOVED, static_cast<WPARAM>(value), static_cast<LPARAM>(m_id));
}

// Called when the left button goes down on the slider: the drag starts; the release reports the value.
void CPngHSliderBar::OnLButtonDown(UINT flags, CPoint point)
{
    m_dragging = TRUE;
    SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

// Called for every mouse move over the slider, or anywhere while it holds the capture. Outside a drag the
// slider holds the capture only while the cursor is over it, so it sees the cursor leave the thumb.
void CPngHSliderBar::OnMouseMove(UINT flags, CPoint point)
{
    if (::GetCapture() != m_hWnd) {
        if (::GetActiveWindow() && GetOwner())
            SetCapture();
    } else {
        RECT client;
        GetClientRect(&client);
        if (!::PtInRect(&client, point) && !(flags & MK_LBUTTON))
            ::ReleaseCapture();
    }
    UpdateThumbHover(point);
    if (m_dragging) {
        m_thumbHover = TRUE;
        const int value = ValueAt(point);
        if (value != m_position)
            Report(value);
    }
    CWnd::OnMouseMove(flags, point);
}

// Called when the left button is released over the slider or while it holds the capture: reports the value
// at the point even when it equals the position.
void CPngHSliderBar::OnLButtonUp(UINT flags, CPoint point)
{
    m_dragging = FALSE;
    ::ReleaseCapture();
    UpdateThumbHover(point);
    Report(ValueAt(point));
    CWnd::OnLButtonUp(flags, point);
}

void CPngHSliderBar::OnPaint()
{
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0)
        return;
    CBitmap canvas;
    if (!Create32BitBitmap(width, height, &canvas))
        return;
    HDC memory = ::CreateCompatibleDC(paint);
    HGDIOBJ old = ::SelectObject(memory, canvas.GetSafeHandle());
    Blit(memory, m_railBackground, width, height);
    Blit(memory, m_railFill, LevelSliderFillWidth(Metrics(), m_position, width), height);
    Gdiplus::Bitmap* thumb = m_thumbHover && m_hoverImage ? m_hoverImage : m_thumbImage;
    if (thumb) {
        const POINT place = LevelSliderThumbPlace(Metrics(), m_position, m_vertical != 0);
        Gdiplus::Graphics graphics(memory);
        graphics.DrawImage(thumb, place.x, place.y, m_thumbWidth, m_thumbHeight);
    }
    ::BitBlt(paint, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void CPngHSliderBar::ReleaseThumbs()
{
    m_thumb.DeleteObject();
    m_second.DeleteObject();
    m_hover.DeleteObject();
    Release(m_thumbImage);
    Release(m_secondImage);
    Release(m_hoverImage);
}

// The GDI+ forms go with the window too: the module's GDI+ may end before the object does.
void CPngHSliderBar::OnDestroy()
{
    CWnd::OnDestroy();
    m_railBackground.DeleteObject();
    m_railFill.DeleteObject();
    ReleaseThumbs();
}

void CPngHSliderBar::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate();
}
