// COsdCanvas.
#include "osd/OsdCanvas.h"

BOOL COsdCanvas::Create(HDC reference, int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return FALSE;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_dc = ::CreateCompatibleDC(reference);
    m_bitmap = m_dc ? ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!m_bitmap || !bits) {
        Release();
        return FALSE;
    }
    // A new DIB section is zero-filled: transparent black.
    m_oldBitmap = ::SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<DWORD*>(bits);
    m_width = width;
    m_height = height;
    return TRUE;
}

void COsdCanvas::Release()
{
    if (m_dc && m_oldBitmap)
        ::SelectObject(m_dc, m_oldBitmap);
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    if (m_dc)
        ::DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
}

BOOL COsdCanvas::Draw(const COsdPicture& picture, const std::vector<OsdOverlay>& overlays, const COsdPicture* sprites,
                      size_t spriteCount)
{
    if (!m_bits)
        return FALSE;
    ::GdiFlush();
    // GDI+ draws straight into the DIB's memory, so the alpha it computes is what the layered window gets.
    Gdiplus::Bitmap surface(m_width, m_height, m_width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(m_bits));
    Gdiplus::Graphics graphics(&surface);
    if (graphics.GetLastStatus() != Gdiplus::Ok)
        return FALSE;
    // Pictures and sprites are copied 1:1; these modes keep every pixel exact.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    if (Gdiplus::Image* image = picture.Get())
        graphics.DrawImage(image, Gdiplus::Rect(0, 0, m_width, m_height), 0, 0, picture.Width(), picture.Height(),
                           Gdiplus::UnitPixel);
    for (const OsdOverlay& overlay : overlays) {
        if (overlay.sprite >= spriteCount || !sprites[overlay.sprite].Get())
            continue;
        const COsdPicture& sprite = sprites[overlay.sprite];
        // Sprite and canvas share the rectangle, so clipping to both keeps them aligned.
        OsdRect r = ClipToPicture(ClipToPicture(overlay.rect, m_width, m_height), sprite.Width(), sprite.Height());
        if (r.width == 0 || r.height == 0)
            continue;
        graphics.DrawImage(sprite.Get(), Gdiplus::Rect(r.x, r.y, r.width, r.height), r.x, r.y, r.width, r.height,
                           Gdiplus::UnitPixel);
    }
    graphics.Flush(Gdiplus::FlushIntentionSync);
    return TRUE;
}
