// Helpers for the controls' tests.
#include "setting/controls/tests/ControlTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace ctltest {

HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int, int)>& colour)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, so rows are written in image order
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    BYTE* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = colour(x, y);
            BYTE* p = bits + y * stride + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    GdiFlush();
    return bitmap;
}

std::string MakeBmpBytes(int width, int height, const std::function<COLORREF(int, int)>& colour)
{
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + stride * height;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    std::string pixels(static_cast<size_t>(stride) * height, '\0');
    for (int stored = 0; stored < height; ++stored)
        for (int x = 0; x < width; ++x) {
            COLORREF c = colour(x, height - 1 - stored);
            char* p = &pixels[stored * stride + x * 3];
            p[0] = static_cast<char>(GetBValue(c));
            p[1] = static_cast<char>(GetGValue(c));
            p[2] = static_cast<char>(GetRValue(c));
        }
    return bytes + pixels;
}

int RegionArea(HRGN region, int width, int height)
{
    int area = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (PtInRegion(region, x, y))
                ++area;
    return area;
}

HostWindow::HostWindow(int width, int height)
{
    m_hWnd = CreateWindowExW(0, L"STATIC", L"control test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                             height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HostWindow::~HostWindow()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}

COLORREF ClientPixel(HWND wnd, int x, int y)
{
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(wnd);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(wnd, dc);
    return colour;
}

}  // namespace ctltest

#include <gdiplus.h>

namespace {

// GDI+ for the whole test program, as Setting.dll starts it for the page.
class GdiplusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        OleInitialize(nullptr);
    }
    void TearDown() override
    {
        Gdiplus::GdiplusShutdown(m_token);
        OleUninitialize();
    }

private:
    ULONG_PTR m_token = 0;
};
::testing::Environment* const g_gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace

namespace ctltest {

void* SolidGdiplusBitmap(int width, int height, COLORREF colour)
{
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap);
    graphics.Clear(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return bitmap;
}

void DeleteGdiplusBitmap(void* bitmap)
{
    delete static_cast<Gdiplus::Bitmap*>(bitmap);
}

COLORREF DrawnPixel(CWnd& control, UINT itemState, int x, int y)
{
    RECT client;
    control.GetClientRect(&client);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, canvas);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = itemState;
    item.hwndItem = control.m_hWnd;
    item.hDC = memory;
    item.rcItem = client;
    control.SendMessage(WM_NULL);
    static_cast<CButton&>(control).DrawItem(&item);
    COLORREF colour = GetPixel(memory, x, y);
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

CTextData::CTextData(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    m_source.CacheGlobalData(CF_UNICODETEXT, block);
    m_object.Attach(m_source.GetInterface(), FALSE);
}

std::string WideBytes(const std::wstring& text, bool terminated)
{
    std::string bytes(reinterpret_cast<const char*>(text.c_str()), text.size() * sizeof(WCHAR));
    if (terminated)
        bytes.append(sizeof(WCHAR), '\0');
    return bytes;
}

}  // namespace ctltest
