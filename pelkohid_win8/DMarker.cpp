// The update bar control.
#include "pelkohid_win8/DMarker.h"

#include "pelkohid_win8/PictureRoutines.h"

#include <algorithm>

int MarkerFillWidth(int width, int min, int max, int pos)
{
    const long long range = static_cast<long long>(max) - min;
    if (range == 0)
        return 0;
    return static_cast<int>(static_cast<long long>(width) * (static_cast<long long>(pos) - min) / range);
}

int MarkerDragPos(int x, int left, int width, int min, int max, int current)
{
    if (width == 0)
        return current;
    const long long offset = static_cast<long long>(std::max(x, left)) - left;
    const long long pos = offset * (static_cast<long long>(max) - min) / width + min;
    return static_cast<int>(std::min<long long>(std::max<long long>(pos, min), max));
}

BEGIN_MESSAGE_MAP(CDMarker, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL CDMarker::Create(const RECT& rect, CWnd* parent, UINT id, LPCWSTR text)
{
    m_nID = id;
    m_rect = rect;
    m_pParent = parent;
    m_strText = text ? text : L"";
    m_bDragEnabled = TRUE;
    m_nMin = 0;
    m_nMax = 10;
    m_nPos = 0;
    m_bDragging = FALSE;
    return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

void CDMarker::SetBitmaps(int left, int top, int right, int bottom, CBitmap& rail, CBitmap& fill)
{
    CClientDC dc(this);
    CopyBitmapPart(&dc, m_bmpRail, rail, left, top, right, bottom);
    CopyBitmapPart(&dc, m_bmpFill, fill, left, top, right, bottom);
}

void CDMarker::SetRange(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
}

void CDMarker::SetDragEnabled(BOOL enabled)
{
    m_bDragEnabled = enabled;
}

void CDMarker::SetPos(int pos)
{
    m_nPos = pos < m_nMin || pos > m_nMax ? m_nMin : pos;
    Repaint();
}

void CDMarker::Repaint()
{
    if (!m_hWnd)
        return;
    Invalidate();
    UpdateWindow();
}

void CDMarker::OnPaint()
{
    CPaintDC dc(this);
    TRACE(L"Marker %d, pos : %d\n", static_cast<int>(m_nID), m_nPos);
    const int width = m_rect.Width(), height = m_rect.Height();
    const int filled = MarkerFillWidth(width, m_nMin, m_nMax, m_nPos);

    CDC canvas, picture;
    CBitmap offScreen;
    if (!canvas.CreateCompatibleDC(&dc) || !picture.CreateCompatibleDC(&dc)
        || !offScreen.CreateCompatibleBitmap(&dc, width, height))
        return;
    CBitmap* oldCanvas = canvas.SelectObject(&offScreen);
    if (m_bmpRail.GetSafeHandle()) {
        CBitmap* old = picture.SelectObject(&m_bmpRail);
        canvas.BitBlt(0, 0, width, height, &picture, 0, 0, SRCCOPY);
        picture.SelectObject(old);
    }
    if (m_bmpFill.GetSafeHandle() && filled > 0) {
        CBitmap* old = picture.SelectObject(&m_bmpFill);
        canvas.BitBlt(0, 0, filled, height, &picture, 0, 0, SRCCOPY);
        picture.SelectObject(old);
    }
    canvas.SetBkMode(TRANSPARENT);
    if (!m_strText.IsEmpty()) {
        // The dialog's font, light on the dark skin.
        HGDIOBJ font = m_pParent ? reinterpret_cast<HGDIOBJ>(m_pParent->SendMessage(WM_GETFONT)) : nullptr;
        HGDIOBJ oldFont = font ? canvas.SelectObject(font) : nullptr;
        canvas.SetTextColor(RGB(255, 255, 255));
        CRect text(0, 0, width, height);
        canvas.DrawText(m_strText, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (oldFont)
            canvas.SelectObject(oldFont);
    }
    dc.BitBlt(0, 0, width, height, &canvas, 0, 0, SRCCOPY);
    canvas.SelectObject(oldCanvas);
}

void CDMarker::MoveTo(CPoint point)
{
    if (m_pParent)
        MapWindowPoints(m_pParent, &point, 1);
    m_nPos = MarkerDragPos(point.x, m_rect.left, m_rect.Width(), m_nMin, m_nMax, m_nPos);
    Repaint();
}

void CDMarker::OnLButtonDown(UINT, CPoint point)
{
    if (m_bDragEnabled) {
        SetCapture();
        m_bDragging = TRUE;
        m_ptDrag = point;
    }
    Default();
}

void CDMarker::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
        MoveTo(point);
}

void CDMarker::OnLButtonUp(UINT, CPoint point)
{
    MoveTo(point);
    m_bDragging = FALSE;
    ::ReleaseCapture();
}

void CDMarker::OnCaptureChanged(CWnd*)
{
    if (!m_bDragging)
        return;
    // The message comes once the capture has gone; releasing then would take it from its new holder.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Repaint();
}

void CDMarker::OnKillFocus(CWnd*)
{
    Default();
    m_bDragging = FALSE;
    Repaint();
}
