// Helpers for the controls' tests: bitmaps from pixel functions, BMP files, a hidden host window, region areas.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ctltest {

// A 24-bit bitmap (DIB section) whose pixel (x, y) is colour(x, y).
HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int, int)>& colour);
// The bytes of a 24-bit bottom-up BMP file with those pixels.
std::string MakeBmpBytes(int width, int height, const std::function<COLORREF(int, int)>& colour);
// Number of pixels of the width x height area that lie in the region.
int RegionArea(HRGN region, int width, int height);
// A visible top-level window of the size given at (0, 0); destroyed with the object.
class HostWindow
{
public:
    explicit HostWindow(int width = 400, int height = 300);
    ~HostWindow();
    HWND Handle() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};
// The colour at (x, y) of a window's client area as it would paint now (PrintWindow-free: WM_PRINTCLIENT-less;
// the window is painted into a memory bitmap through WM_PAINT with its own DC).
COLORREF ClientPixel(HWND wnd, int x, int y);

}  // namespace ctltest

#include "classlib/Afx.h"

namespace ctltest {

// A bitmap for GDI+ of one colour.
void* SolidGdiplusBitmap(int width, int height, COLORREF colour);  // a Gdiplus::Bitmap*, the caller deletes it
void DeleteGdiplusBitmap(void* bitmap);
// Draws an owner-drawn control's item into a memory bitmap and answers the colour at (x, y).
COLORREF DrawnPixel(CWnd& control, UINT itemState, int x, int y);

// A data object offering CF_UNICODETEXT with exactly these bytes (no terminator added).
class CTextData
{
public:
    explicit CTextData(const std::string& bytes);
    COleDataObject* Object() { return &m_object; }

private:
    COleDataSource m_source;
    COleDataObject m_object;
};
std::string WideBytes(const std::wstring& text, bool terminated = true);

}  // namespace ctltest
