// CDMarker: the horizontal marker slider of the lighting view, drawn from a rail background, a rail fill up
// to the position and a 7 x 20 thumb. It takes the value under the mouse as its position and reports it to
// its parent with WM_USER_SLIDER_MOVED.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/SliderGeometry.h"

class CDMarker : public CWnd
{
public:
    CDMarker() = default;
    CDMarker(const CDMarker&) = delete;
    CDMarker& operator=(const CDMarker&) = delete;

    // A visible tab-stop child at rect (the parent's client coordinates), range 0..10, position 0.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Cuts the rail background from first and the rail fill from second at (x, y)-(right, bottom).
    void SetBitmaps(int x, int y, int right, int bottom, CBitmap& first, CBitmap& second);
    // The thumb from the skin folder, "arrow_down(1).jpg" when active, else "arrow_down.jpg" (a missing file
    // leaves it empty); its point is halfWidth pixels in. Shows at the next paint.
    void SetThumb(int halfWidth, BOOL active);
    // A value outside the range becomes the minimum; repaints at once.
    void SetPos(int value);
    int GetPos() const { return m_position; }
    BOOL IsDragging() const { return m_dragging; }

    // Written by the owner directly.
    int m_rangeMin = 0;
    int m_rangeMax = 10;
    BOOL m_mouseEnabled = TRUE;  // a press starts a drag only when set

private:
    MarkerMetrics Metrics() const;
    int OffsetOf(CPoint point) const;
    void Report(int value) const;

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* window);
    void OnKillFocus(CWnd* window);

    UINT m_id = 0;
    CBitmap m_thumb;
    CBitmap m_railBackground;
    CBitmap m_railFill;
    BOOL m_dragging = FALSE;
    CRect m_rect;
    HWND m_parent = nullptr;
    int m_position = 0;
    int m_thumbHalfWidth = 0;
    int m_railWidth = 0;

    DECLARE_MESSAGE_MAP()
};
