// CPngHSliderBar: the level slider, drawn from a rail background, a rail fill and a thumb picture with
// transparency (drawn with GDI+). It reports the value under the mouse to its parent with
// WM_USER_SLIDER_MOVED and never moves itself: the owner stores the value and calls SetPos.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/SliderGeometry.h"

namespace Gdiplus {
class Bitmap;
}

class CPngHSliderBar : public CWnd
{
public:
    CPngHSliderBar() = default;
    ~CPngHSliderBar() override;
    CPngHSliderBar(const CPngHSliderBar&) = delete;
    CPngHSliderBar& operator=(const CPngHSliderBar&) = delete;

    // A visible child at rect (the parent's client coordinates), range 0..10, position 0.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Cuts the rail background from first and the rail fill from second, both at (x, y)-(right, bottom).
    void SetBitmaps(CBitmap& first, CBitmap& second, int x, int y, int right, int bottom);
    // Loads each file as a GDI bitmap and as a GDI+ bitmap; the thumb's size is the first file's. Runs under
    // the GDI+ the module has started. The second picture is kept but not drawn.
    void SetPngImages(LPCWSTR thumbFile, LPCWSTR secondFile, LPCWSTR hoverFile, BYTE vertical);
    // Range 0..maximum; the position is held inside it.
    void SetRangeMax(int maximum);
    // Any value is kept as it is; it is drawn at the nearer end of the range.
    void SetPos(int value);

    int GetPos() const { return m_position; }
    int GetRangeMax() const { return m_maximum; }
    BOOL IsDragging() const { return m_dragging; }
    BOOL IsThumbHover() const { return m_thumbHover; }

private:
    LevelSliderMetrics Metrics() const;
    int ValueAt(CPoint point) const;
    void UpdateThumbHover(CPoint point);
    void Report(int value) const;
    void ReleaseThumbs();

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPaint();
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnEnable(BOOL enable);

    UINT m_id = 0;
    CBitmap m_railBackground;
    CBitmap m_railFill;
    CBitmap m_thumb, m_second, m_hover;
    Gdiplus::Bitmap* m_thumbImage = nullptr;
    Gdiplus::Bitmap* m_secondImage = nullptr;
    Gdiplus::Bitmap* m_hoverImage = nullptr;
    BYTE m_vertical = 0;
    float m_roundingAddend = 0.5f;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    BOOL m_thumbHover = FALSE;
    CRect m_rect;
    HWND m_parent = nullptr;
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 10;
    BOOL m_dragging = FALSE;

    DECLARE_MESSAGE_MAP()
};
