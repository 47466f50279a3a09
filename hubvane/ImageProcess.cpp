// Picture and region functions of the launcher's skinned windows.
#include "hubvane/ImageProcess.h"

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class CMemoryDC
{
public:
    explicit CMemoryDC(HDC compatible) : m_dc(CreateCompatibleDC(compatible)) {}
    ~CMemoryDC()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_dc)
            DeleteDC(m_dc);
    }
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    HDC Get() const { return m_dc; }
    bool Select(HGDIOBJ object)
    {
        HGDIOBJ old = SelectObject(m_dc, object);
        if (!old || old == HGDI_ERROR)
            return false;
        if (!m_old)
            m_old = old;
        return true;
    }

private:
    HDC m_dc;
    HGDIOBJ m_old = NULL;
};

void Replace(HBITMAP& picture, HBITMAP bitmap)
{
    if (picture && picture != bitmap)
        DeleteObject(picture);
    picture = bitmap;
}

// A 32-bit BI_RGB section, bottom-up for a positive height and top-down for a negative one.
HBITMAP Create32BitSection(LONG width, LONG height, void** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(NULL, &info, DIB_RGB_COLORS, bits, NULL, 0);
}

bool BitmapSize(HBITMAP bitmap, LONG* width, LONG* height)
{
    BITMAP info = {};
    if (!bitmap || GetObjectW(bitmap, sizeof(info), &info) == 0)
        return false;
    // A top-down bitmap reports its height as negative in some paths; the size is its magnitude.
    *width = std::labs(info.bmWidth);
    *height = std::labs(info.bmHeight);
    return true;
}

// Takes the block: the stream frees it when it goes, and without a stream it is freed here.
HBITMAP DecodePicture(HGLOBAL block, DWORD size)
{
    IStream* stream = NULL;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return NULL;
    }
    IPicture* loaded = NULL;
    HRESULT hr =
        OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&loaded));
    stream->Release();
    if (FAILED(hr) || !loaded)
        return NULL;
    // The loader's object owns its bitmap and deletes it on release, so keep a copy of our own.
    HBITMAP copy = NULL;
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(loaded->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(loaded->get_Handle(&handle))
        && handle) {
        HBITMAP original = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
        copy = static_cast<HBITMAP>(CopyImage(original, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    }
    loaded->Release();
    return copy;
}

}  // namespace

void LoadPictureFile(LPCWSTR path, HBITMAP& picture, SIZE* size)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER fileSize = {};
    HGLOBAL block = NULL;
    DWORD read = 0;
    bool good = GetFileSizeEx(file, &fileSize) && fileSize.QuadPart > 0 && fileSize.QuadPart < 0x7FFFFFFF;
    if (good)
        block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(fileSize.QuadPart));
    good = good && block;
    if (good) {
        void* bytes = GlobalLock(block);
        good = bytes && ReadFile(file, bytes, static_cast<DWORD>(fileSize.QuadPart), &read, NULL)
            && read == static_cast<DWORD>(fileSize.QuadPart);
        GlobalUnlock(block);
    }
    CloseHandle(file);
    if (!good) {
        if (block)
            GlobalFree(block);
        return;
    }
    HBITMAP bitmap = DecodePicture(block, read);
    if (!bitmap)
        return;
    Replace(picture, bitmap);
    if (size) {
        LONG width = 0, height = 0;
        BitmapSize(bitmap, &width, &height);
        size->cx = width;
        size->cy = height;
    }
}

HBITMAP Create32BitBitmap(int width, int height, HBITMAP* picture)
{
    void* bits = NULL;
    HBITMAP bitmap = width > 0 && height > 0 ? Create32BitSection(width, height, &bits) : NULL;
    if (picture)
        Replace(*picture, bitmap);
    return bitmap;
}

void CopyBitmapArea(HDC dc, HBITMAP& destination, HBITMAP source, int left, int top, int right, int bottom)
{
    if (!source)
        return;
    const int width = right - left, height = bottom - top;
    HBITMAP area = Create32BitBitmap(width, height, &destination);
    if (!area)
        return;
    CMemoryDC from(dc), to(dc);
    if (!from.Select(source) || !to.Select(area))
        return;
    SetStretchBltMode(to.Get(), HALFTONE);
    SetBrushOrgEx(to.Get(), 0, 0, NULL);
    StretchBlt(to.Get(), 0, 0, width, height, from.Get(), left, top, width, height, SRCCOPY);
}

HRGN BitmapToRegion(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance)
{
    LONG width = 0, height = 0;
    if (!bitmap || !BitmapSize(bitmap, &width, &height) || width == 0 || height == 0)
        return NULL;
    // A top-down 32-bit section: row y starts at y * stride, pixels lie as blue, green, red, unused.
    void* bits = NULL;
    HBITMAP section = Create32BitSection(width, -height, &bits);
    if (!section)
        return NULL;
    HRGN result = NULL;
    {
        // The contexts give the bitmaps back when they go, before the section is deleted.
        CMemoryDC source(NULL), copy(NULL);
        if (source.Get() && copy.Get() && source.Select(bitmap) && copy.Select(section)) {
            BitBlt(copy.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
            GdiFlush();

            const int lowRed = GetRValue(transparent), lowGreen = GetGValue(transparent),
                      lowBlue = GetBValue(transparent);
            const int highRed = std::min(255, lowRed + GetRValue(tolerance));
            const int highGreen = std::min(255, lowGreen + GetGValue(tolerance));
            const int highBlue = std::min(255, lowBlue + GetBValue(tolerance));
            auto isTransparent = [&](const BYTE* pixel) {
                return pixel[2] >= lowRed && pixel[2] <= highRed && pixel[1] >= lowGreen && pixel[1] <= highGreen
                    && pixel[0] >= lowBlue && pixel[0] <= highBlue;
            };

            // Rectangles go to the system in batches, so a large mask costs one call per 2000 runs.
            const size_t kBatch = 2000;
            std::vector<RECT> runs;
            runs.reserve(kBatch);
            bool failed = false;
            auto flush = [&]() {
                std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
                auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
                header->dwSize = sizeof(RGNDATAHEADER);
                header->iType = RDH_RECTANGLES;
                header->nCount = static_cast<DWORD>(runs.size());
                header->nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
                SetRect(&header->rcBound, width, height, 0, 0);
                for (const RECT& r : runs) {
                    header->rcBound.left = std::min(header->rcBound.left, r.left);
                    header->rcBound.top = std::min(header->rcBound.top, r.top);
                    header->rcBound.right = std::max(header->rcBound.right, r.right);
                    header->rcBound.bottom = std::max(header->rcBound.bottom, r.bottom);
                }
                if (runs.empty())
                    SetRectEmpty(&header->rcBound);
                std::copy(runs.begin(), runs.end(), reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER)));
                HRGN part =
                    ExtCreateRegion(NULL, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
                runs.clear();
                if (!part) {
                    failed = true;
                    return;
                }
                if (!result) {
                    result = part;
                } else {
                    CombineRgn(result, result, part, RGN_OR);
                    DeleteObject(part);
                }
            };

            const size_t stride = static_cast<size_t>(width) * 4;
            const BYTE* row = static_cast<const BYTE*>(bits);
            for (LONG y = 0; y < height && !failed; ++y, row += stride) {
                for (LONG x = 0; x < width; ++x) {
                    if (isTransparent(row + x * 4))
                        continue;
                    LONG start = x;
                    while (x + 1 < width && !isTransparent(row + (x + 1) * 4))
                        ++x;
                    runs.push_back({start, y, x + 1, y + 1});
                    if (runs.size() == kBatch)
                        flush();
                }
            }
            if (!failed)
                flush();
            if (failed && result) {
                DeleteObject(result);
                result = NULL;
            }
        }
    }
    DeleteObject(section);
    return result;
}

WORD DibNumColors(const void* header)
{
    const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
    WORD bits = 0;
    if (info->biSize == sizeof(BITMAPINFOHEADER)) {
        if (info->biClrUsed != 0)
            return static_cast<WORD>(info->biClrUsed);
        bits = info->biBitCount;
    } else {
        bits = static_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
    }
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

WORD DibPaletteSize(const void* header)
{
    const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
    const WORD entry = info->biSize == sizeof(BITMAPINFOHEADER) ? sizeof(RGBQUAD) : sizeof(RGBTRIPLE);
    return static_cast<WORD>(DibNumColors(header) * entry);
}

HANDLE DDBToDIB(HBITMAP bitmap, DWORD compression, HPALETTE palette)
{
    BITMAP bm = {};
    if (compression == BI_BITFIELDS || !bitmap || GetObjectW(bitmap, sizeof(bm), &bm) == 0)
        return NULL;
    if (!palette)
        palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    HDC screen = GetDC(NULL);
    HPALETTE oldPalette = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    header.biCompression = compression;
    const DWORD colours = header.biBitCount <= 8 ? (1u << header.biBitCount) : 0;
    const SIZE_T headerBytes = header.biSize + colours * sizeof(RGBQUAD);

    HANDLE result = NULL;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, headerBytes);
    if (block) {
        auto* info = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
        *info = header;
        GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight), NULL, reinterpret_cast<BITMAPINFO*>(info),
                  DIB_RGB_COLORS);
        header = *info;
        GlobalUnlock(block);
        if (header.biSizeImage == 0) {
            header.biSizeImage = ((header.biWidth * header.biBitCount + 31) & ~31) / 8 * std::labs(header.biHeight);
            if (compression != BI_RGB)
                header.biSizeImage = header.biSizeImage * 3 / 2;
        }
        HGLOBAL grown = GlobalReAlloc(block, headerBytes + header.biSizeImage, GMEM_MOVEABLE);
        if (grown) {
            block = grown;
            auto* full = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
            *full = header;
            int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(std::labs(header.biHeight)),
                                  reinterpret_cast<BYTE*>(full) + headerBytes, reinterpret_cast<BITMAPINFO*>(full),
                                  DIB_RGB_COLORS);
            GlobalUnlock(block);
            if (lines != 0)
                result = block;
        }
        if (!result)
            GlobalFree(block);
    }
    SelectPalette(screen, oldPalette, FALSE);
    ReleaseDC(NULL, screen);
    return result;
}

BOOL WriteDIB(HANDLE dib, LPCWSTR path)
{
    if (!dib)
        return FALSE;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL written = FALSE;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (header && header->biSize == sizeof(BITMAPINFOHEADER)) {
        if (header->biCompression != BI_RLE8 && header->biCompression != BI_RLE4)
            header->biSizeImage = ((header->biWidth * header->biBitCount + 31) & ~31) / 8 * std::labs(header->biHeight);
        const DWORD dibBytes = header->biSize + DibPaletteSize(header) + header->biSizeImage;
        // Never read past the block, whatever its header claims.
        if (GlobalSize(dib) < dibBytes) {
            GlobalUnlock(dib);
            CloseHandle(file);
            return FALSE;
        }
        BITMAPFILEHEADER fileHeader = {};
        fileHeader.bfType = 0x4D42;  // "BM"
        fileHeader.bfSize = sizeof(BITMAPFILEHEADER) + dibBytes;
        fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + header->biSize + DibPaletteSize(header);
        DWORD done = 0;
        written = WriteFile(file, &fileHeader, sizeof(fileHeader), &done, NULL) && done == sizeof(fileHeader)
            && WriteFile(file, header, dibBytes, &done, NULL) && done == dibBytes;
    }
    if (header)
        GlobalUnlock(dib);
    CloseHandle(file);
    return written;
}
