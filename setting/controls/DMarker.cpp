// The marker slider: pictures, painting, and the value under the mouse while dragging and at the release.
#include "setting/controls/DMarker.h"

#include "public/ProgramMessages.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/store/StoreFolders.h"

namespace {

constexpr int kThumbWidth = 7;  // the drawn area of the thumb picture
constexpr int kThumbHeight = 20;

void Blit(HDC dc, int x, CBitmap& bitmap, int width, int height)
{
    if (!bitmap.GetSafeHandle() || width <= 0 || height <= 0)
        return;
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap.GetSafeHandle());
    ::BitBlt(dc, x, 0, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDMarker, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL CDMarker::Create(const RECT& rect, CWnd* parent, UINT id)
{
    m_rect = rect;
    m_parent = HandleOf(parent);
    m_id = id;
    m_rangeMin = 0;
    m_rangeMax = 10;
    m_position = 0;
    m_mouseEnabled = TRUE;
    m_dragging = FALSE;
    m_thumbHalfWidth = 0;
    m_railWidth = 0;
    return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

void CDMarker::SetBitmaps(int x, int y, int right, int bottom, CBitmap& first, CBitmap& second)
{
    CClientDC dc(this);
    CopyBitmapArea(m_railBackground, &dc, first, x, y, right, bottom);
    CopyBitmapArea(m_railFill, &dc, second, x, y, right, bottom);
    m_railWidth = right - x;
}

void CDMarker::SetThumb(int halfWidth, BOOL active)
{
    CString path;
    path.Format(L"%sskins\\%s", ModuleFolder(), active ? L"arrow_down(1).jpg" : L"arrow_down.jpg");
    m_thumb.DeleteObject();
    if (path.GetLength() < MAX_PATH) {  // a path that does not fit is a missing picture
        CSize size;
        LoadPictureFile(path, m_thumb, size);
    }
    m_thumbHalfWidth = halfWidth;
}

void CDMarker::SetPos(int value)
{
    m_position = value >= m_rangeMin && value <= m_rangeMax ? value : m_rangeMin;
    if (!m_hWnd)
        return;
    Invalidate();
    UpdateWindow();
}

MarkerMetrics CDMarker::Metrics() const
{
    return MarkerMetrics{m_rect.Width(), m_rangeMin, m_rangeMax};
}

// point: the marker's client coordinates; the offset is taken from the stored rectangle's left edge in the
// parent's.
int CDMarker::OffsetOf(CPoint point) const
{
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &point, 1);
    return point.x - m_rect.left;
}

void CDMarker::Report(int value) const
{
    ::PostMessageW(m_parent, WM_USER_SLIDER_MOVED, static_cast<WPARAM>(value), static_cast<LPARAM>(m_id));
}

void CDMarker::OnPaint()
{
    CPaintDC paint(this);
    const int width = m_rect.Width(), height = m_rect.Height();
    if (width <= 0 || height <= 0)
        return;
    HDC memory = ::CreateCompatibleDC(paint);
    HBITMAP canvas = ::CreateCompatibleBitmap(paint, width, height);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    Blit(memory, 0, m_railBackground, width, height);
    Blit(memory, 0, m_railFill, MarkerFillWidth(Metrics(), m_position), height);
    Blit(memory, MarkerThumbLeft(Metrics(), m_position, m_thumbHalfWidth, m_railWidth), m_thumb, kThumbWidth,
         kThumbHeight);
    ::BitBlt(paint, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
}

// Called when the left button goes down on the marker.
void CDMarker::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_mouseEnabled) {
        SetCapture();
        m_dragging = TRUE;
    }
    CWnd::OnLButtonDown(flags, point);
}

// Called for every mouse move over the marker, or anywhere while it holds the capture. The drag truncates.
void CDMarker::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging) {
        const int value = MarkerDragValue(Metrics(), OffsetOf(point));
        if (value != m_position) {
            Report(value);
            m_position = value;
        }
        Invalidate();
    }
    CWnd::OnMouseMove(flags, point);
}

// Called when the left button is released over the marker or while it holds the capture, drag or not: the
// value at the point, its last step rounded up, becomes the position and is reported.
void CDMarker::OnLButtonUp(UINT flags, CPoint point)
{
    m_dragging = FALSE;
    m_position = MarkerReleaseValue(Metrics(), OffsetOf(point));
    Report(m_position);
    CWnd::OnLButtonUp(flags, point);
    ::ReleaseCapture();
    Invalidate();
}

// Called when the capture goes to another window (or is released): a drag whose capture was taken away
// ends here, so later moves without the button change nothing. The capture is the new holder's now.
void CDMarker::OnCaptureChanged(CWnd* window)
{
    if (m_dragging) {
        m_dragging = FALSE;
        Invalidate();
    }
    CWnd::OnCaptureChanged(window);
}

void CDMarker::OnKillFocus(CWnd* window)
{
    CWnd::OnKillFocus(window);
    m_dragging = FALSE;
    Invalidate();
}
