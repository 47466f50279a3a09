// CSkinScrollBar: a scroll bar control painted from one skin bitmap of 9 x 3 cells (arrows, thumb, track,
// corner; rows normal, hot, pressed), sending the usual WM_VSCROLL / WM_HSCROLL to its parent.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/SkinScrollGeometry.h"

class CSkinScrollBar : public CScrollBar
{
public:
    CSkinScrollBar();

    // Keeps the bitmap (not owned), takes w and h from it and resizes the bar to w thick.
    void SetSkinBitmap(HBITMAP bitmap);
    int HitTest(CPoint point) const;
    RECT GetPartRect(int part) const;
    RECT GetPartImageRect(int part, int state) const;
    void DrawThumb(HDC dc, const RECT& source, const RECT& destination);
    void DrawArrow(int part, int state);

    BOOL IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }
    BOOL IsDragging() const { return m_dragging; }
    const SCROLLINFO& Info() const { return m_info; }
    int Thickness() const { return m_w; }

private:
    SkinScrollState State() const;
    void Paint();
    void TileBlt(HDC dc, const RECT& destination, const RECT& source);
    void DrawTrackAndThumb(HDC dc, int thumbRow);
    void Notify(int code, int position = 0);
    void OnButtonDown(CPoint point);
    void OnRepeat();
    void OnMove(CPoint point, bool fromLeave);
    void OnButtonUp();

    // The bar paints itself and answers the scroll-info messages itself.
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    LRESULT OnSetScrollInfo(WPARAM redraw, LPARAM info);
    LRESULT OnGetScrollInfo(WPARAM, LPARAM info);
    void OnLButtonDown(UINT flags, CPoint point);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);  // a fast second click does nothing
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnSize(UINT type, int width, int height);

    HBITMAP m_skin = nullptr;
    int m_w = 0;
    int m_h = 0;
    int m_length = 0;
    SCROLLINFO m_info;
    int m_dragging = 0;
    CPoint m_dragStart;
    int m_dragStartPos = 0;
    int m_pressedPart = PART_NONE;
    int m_repeating = 0;
    int m_hotPart = PART_NONE;
    int m_paused = 0;
    int m_leaveTracking = 0;

    DECLARE_MESSAGE_MAP()
};
