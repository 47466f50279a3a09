// CDMarker: the service's update bar control, a rail picture with the filled part of a fill picture over it
// and a caption, whose position a drag or click may set; the owner reads the position back.
#pragma once

#include "classlib/Afx.h"

// Pixels of a bar width that the fill covers at pos in min..max; 0 for an empty range. 64-bit arithmetic,
// so no range or width overflows.
int MarkerFillWidth(int width, int min, int max, int pos);
// The position a point at parent-client x gives on a bar starting at left of the width: x left of the bar
// counts as left, the result is clamped to min..max; a bar of zero width keeps current.
int MarkerDragPos(int x, int left, int width, int min, int max, int current);

class CDMarker : public CWnd
{
public:
    CDMarker() = default;
    ~CDMarker() override = default;

    // A visible child (tab stop) in rect of parent's client area; range 0..10, position 0, drag enabled.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, LPCWSTR text);
    // The rail and the fill become copies of the rectangle of rail and fill, made against the control's DC.
    void SetBitmaps(int left, int top, int right, int bottom, CBitmap& rail, CBitmap& fill);
    void SetRange(int min, int max);
    void SetDragEnabled(BOOL enabled);
    // A position outside min..max becomes min; repaints at once.
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    BOOL IsDragging() const { return m_bDragging; }

private:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* newCapture);
    void OnKillFocus(CWnd* newFocus);

    // point in the control's client coordinates.
    void MoveTo(CPoint point);
    void Repaint();

    UINT m_nID = 0;
    CBitmap m_bmpRail;
    CBitmap m_bmpFill;
    BOOL m_bDragging = FALSE;
    CRect m_rect;  // in the parent's client coordinates
    CPoint m_ptDrag;
    CWnd* m_pParent = nullptr;
    int m_nMin = 0;
    int m_nMax = 10;
    int m_nPos = 0;
    BOOL m_bDragEnabled = TRUE;
    CString m_strText;

    DECLARE_MESSAGE_MAP()
};
