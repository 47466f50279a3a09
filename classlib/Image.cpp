// CImage over GDI+, and the GDI+ a module runs itself.
#include "classlib/Image.h"

#include <gdiplus.h>

namespace {

bool g_moduleRunsGdiplus = false;  // a DLL: its images decode only under the GDI+ it runs itself
ULONG_PTR g_gdiplusToken = 0;      // nonzero only between AfxGdiplusStartup and its shutdown

// A program's CImage starts GDI+ on its first load and leaves it running to the program's end.
bool StartProgramGdiplus()
{
    static bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

bool GdiplusReady()
{
    if (g_gdiplusToken)
        return true;
    return !g_moduleRunsGdiplus && StartProgramGdiplus();
}

}  // namespace

void AfxUseModuleGdiplus()
{
    g_moduleRunsGdiplus = true;
}

BOOL AfxGdiplusStartup()
{
    if (g_gdiplusToken)
        return TRUE;
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread and codecs on
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return FALSE;
    g_gdiplusToken = token;
    return TRUE;
}

// A second shutdown, or one without a live start, would unbalance GDI+ for the whole process.
void AfxGdiplusShutdown()
{
    if (!g_gdiplusToken)
        return;
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    g_gdiplusToken = 0;
}

BOOL AfxGdiplusRunning()
{
    return g_gdiplusToken != 0;
}

HRESULT CImage::Load(LPCWSTR path)
{
    if (!path || !GdiplusReady())
        return E_FAIL;
    Gdiplus::Bitmap bitmap(path);
    return FromGdiplus(&bitmap);
}

HRESULT CImage::Load(IStream* stream)
{
    if (!stream || !GdiplusReady())
        return E_FAIL;
    Gdiplus::Bitmap bitmap(stream);
    return FromGdiplus(&bitmap);
}

HRESULT CImage::FromGdiplus(void* source)
{
    Gdiplus::Bitmap& bitmap = *static_cast<Gdiplus::Bitmap*>(source);
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return E_FAIL;
    int width = static_cast<int>(bitmap.GetWidth()), height = static_cast<int>(bitmap.GetHeight());
    if (width <= 0 || height <= 0)
        return E_FAIL;
    bool alpha = Gdiplus::IsAlphaPixelFormat(bitmap.GetPixelFormat()) != FALSE;
    int bitsPerPixel = alpha ? 32 : 24;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib)
        return E_OUTOFMEMORY;

    // GDI+ writes the rows top-down; the section keeps the top row last, so the copy walks it backwards.
    int stride = ((width * bitsPerPixel / 8) + 3) & ~3;
    Gdiplus::BitmapData data = {};
    data.Width = static_cast<UINT>(width);
    data.Height = static_cast<UINT>(height);
    data.Stride = -stride;
    data.PixelFormat = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    data.Scan0 = static_cast<BYTE*>(bits) + static_cast<size_t>(stride) * static_cast<size_t>(height - 1);
    Gdiplus::Rect area(0, 0, width, height);
    Gdiplus::Status status = bitmap.LockBits(&area, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                             data.PixelFormat, &data);
    if (status == Gdiplus::Ok)
        status = bitmap.UnlockBits(&data);
    if (status != Gdiplus::Ok) {
        ::DeleteObject(dib);
        return E_FAIL;
    }
    Destroy();
    m_hBitmap = dib;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    return S_OK;
}

void CImage::Attach(HBITMAP bitmap)
{
    Destroy();
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return;
    m_hBitmap = bitmap;
    m_width = info.bmWidth;
    m_height = info.bmHeight;
    m_bitsPerPixel = info.bmBitsPixel;
}

HBITMAP CImage::Detach()
{
    HBITMAP bitmap = m_hBitmap;
    m_hBitmap = nullptr;
    m_width = m_height = m_bitsPerPixel = 0;
    return bitmap;
}

void CImage::Destroy()
{
    if (HBITMAP bitmap = Detach())
        ::DeleteObject(bitmap);
}

BOOL CImage::Draw(HDC dc, int x, int y) const
{
    RECT destination = {x, y, x + m_width, y + m_height};
    return Draw(dc, destination);
}

BOOL CImage::Draw(HDC dc, const RECT& destination) const
{
    if (!m_hBitmap)
        return FALSE;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ previous = ::SelectObject(memory, m_hBitmap);
    int width = destination.right - destination.left, height = destination.bottom - destination.top;
    BOOL drawn;
    if (width == m_width && height == m_height) {
        drawn = ::BitBlt(dc, destination.left, destination.top, width, height, memory, 0, 0, SRCCOPY);
    } else {
        int mode = ::SetStretchBltMode(dc, HALFTONE);
        drawn = ::StretchBlt(dc, destination.left, destination.top, width, height, memory, 0, 0, m_width, m_height,
                             SRCCOPY);
        ::SetStretchBltMode(dc, mode);
    }
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    return drawn;
}
