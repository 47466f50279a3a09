// COsdCanvas: the popup's drawing surface, a 32-bit top-down DIB section selected into a memory DC, whose
// pixels are premultiplied ARGB as UpdateLayeredWindow takes them with per-pixel alpha.
#pragma once

#include "osd/OsdLayout.h"
#include "osd/OsdPicture.h"

class COsdCanvas
{
public:
    COsdCanvas() = default;
    ~COsdCanvas() { Release(); }
    COsdCanvas(const COsdCanvas&) = delete;
    COsdCanvas& operator=(const COsdCanvas&) = delete;

    // A fully transparent surface of width x height compatible with the reference DC (may be null).
    BOOL Create(HDC reference, int width, int height);
    void Release();

    // Draws the picture over the whole surface, then each overlay's rectangle of its sprite onto the same
    // rectangle, clipped to the surface; a missing picture or sprite is skipped. GDI+ must be started.
    BOOL Draw(const COsdPicture& picture, const std::vector<OsdOverlay>& overlays, const COsdPicture* sprites,
              size_t spriteCount);

    HDC GetDC() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The premultiplied 0xAARRGGBB pixel at (x, y); the surface must exist.
    DWORD Pixel(int x, int y) const { return m_bits[static_cast<size_t>(y) * m_width + x]; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    DWORD* m_bits = nullptr;
    int m_width = 0, m_height = 0;
};
