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
// The folder of the test program, with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace ctltest
