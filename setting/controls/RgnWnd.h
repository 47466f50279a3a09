// CRgnWnd, a window shaped by a 24-bit BMP file, and CRgnButton, a push button on it with four state bitmaps.
#pragma once

#include "classlib/Afx.h"

#include <string>

// The runs of a 24-bit BMP file's pixels that are not RGB(255, 0, 200), as one region in image coordinates
// (y = 0 at the top). Null when the bytes are not a 24-bit bottom-up BMP whose rows all lie within them.
HRGN RegionFromBmpBytes(const std::string& bytes, SIZE* size = nullptr);

class CRgnWnd : public CWnd
{
public:
    CString m_strNormal;   // BMP of the normal face, also the shape; set before creation
    CString m_strPressed;  // face while pressed inside the region

    // Called before creation: registers (or reuses) the "Rgn Button" class and creates with it.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL InRegion(CPoint point) const;

    CRgn m_region;
    int m_pressed = 0;
    int m_inside = 0;

    DECLARE_MESSAGE_MAP()
};

class CRgnButton : public CRgnWnd
{
public:
    ~CRgnButton() override;

    // Called for every message; everything goes on to CRgnWnd's handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int m_state = 0;   // 0 normal, 1 hover, 2 pressed, 3 disabled
    int m_toggle = 0;  // nonzero: a click inside flips m_on
    int m_on = 0;      // while on, the pressed bitmap shows
    // Owned; deleted with the button.
    HBITMAP m_normal = nullptr;
    HBITMAP m_hover = nullptr;
    HBITMAP m_down = nullptr;
    HBITMAP m_disabled = nullptr;

private:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPaint();
    void OnTimer(UINT_PTR id);

    DECLARE_MESSAGE_MAP()
};

// Called by the page's teardown once no window of the class is left (never at unload: DllMain must not
// touch windows).
void UnregisterRgnButtonClass();
