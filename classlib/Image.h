// CImage: the class library's image class. Loads BMP, JPEG, GIF (first frame) and PNG files through GDI+ into a
// bottom-up DIB section it owns: 32 bits per pixel with straight alpha for pictures with transparency, else 24.
#pragma once

#include <windows.h>

#include <objidl.h>

class CImage
{
public:
    CImage() = default;
    ~CImage() { Destroy(); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // S_OK when the file was decoded; on failure the image is left as it was.
    HRESULT Load(LPCWSTR path);
    HRESULT Load(IStream* stream);
    void Attach(HBITMAP bitmap);
    HBITMAP Detach();
    void Destroy();

    bool IsNull() const { return m_hBitmap == nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_bitsPerPixel; }
    operator HBITMAP() const { return m_hBitmap; }

    // Copies the whole image to (x, y), or stretched (HALFTONE) into the rectangle.
    BOOL Draw(HDC dc, int x, int y) const;
    BOOL Draw(HDC dc, const RECT& destination) const;

private:
    HRESULT FromGdiplus(void* bitmap);

    HBITMAP m_hBitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
};

// GDI+ run by the module itself. A DLL may neither start nor shut GDI+ down in DllMain (the loader lock), so
// it starts GDI+ from an export and shuts it down from another before it is unloaded. The class library's
// DllMain declares this at load (AfxUseModuleGdiplus): a DLL's CImage then never starts GDI+ of its own and
// decodes only while the module's GDI+ runs. A program's CImage starts GDI+ itself on its first load.
void AfxUseModuleGdiplus();
// Starts GDI+ once and keeps the token; TRUE when it runs.
BOOL AfxGdiplusStartup();
// Shuts down only after a live start.
void AfxGdiplusShutdown();
BOOL AfxGdiplusRunning();
