// The service's picture routines.
#include "pelkohid_win8/PictureRoutines.h"

#include <olectl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The whole file in a movable global block, or null; *bytes is its length.
HGLOBAL ReadFileToGlobal(LPCWSTR path, DWORD* bytes)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    HGLOBAL block = nullptr;
    LARGE_INTEGER size = {};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF)
        block = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart));
    if (block) {
        void* data = ::GlobalLock(block);
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(size.QuadPart);
        const BOOL good = data && ::ReadFile(file, data, wanted, &read, nullptr) && read == wanted;
        if (data)
            ::GlobalUnlock(block);
        if (good) {
            *bytes = wanted;
        } else {
            ::GlobalFree(block);
            block = nullptr;
        }
    }
    ::CloseHandle(file);
    return block;
}

// A 32-bit BI_RGB section of the bitmap's size holding its pixels, bottom-up; null on failure.
HBITMAP CopyTo32BitSection(HBITMAP bitmap, LONG* width, LONG* height, BYTE** bits)
{
    BITMAP info = {};
    if (!::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight == 0)
        return nullptr;
    *width = info.bmWidth;
    *height = std::labs(info.bmHeight);
    BITMAPINFO section = {};
    section.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    section.bmiHeader.biWidth = *width;
    section.bmiHeader.biHeight = *height;
    section.bmiHeader.biPlanes = 1;
    section.bmiHeader.biBitCount = 32;
    section.bmiHeader.biCompression = BI_RGB;
    HBITMAP copy = ::CreateDIBSection(nullptr, &section, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
    if (!copy)
        return nullptr;
    HDC from = ::CreateCompatibleDC(nullptr);
    HDC to = ::CreateCompatibleDC(nullptr);
    BOOL copied = FALSE;
    if (from && to) {
        HGDIOBJ oldFrom = ::SelectObject(from, bitmap);
        HGDIOBJ oldTo = ::SelectObject(to, copy);
        copied = ::BitBlt(to, 0, 0, *width, *height, from, 0, 0, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
        ::GdiFlush();
    }
    if (from)
        ::DeleteDC(from);
    if (to)
        ::DeleteDC(to);
    if (!copied) {
        ::DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

BOOL LoadPictureFile(HDC, LPCWSTR path, CBitmap& bitmap, CSize& size)
{
    if (!path)
        return FALSE;
    DWORD length = 0;
    HGLOBAL block = ReadFileToGlobal(path, &length);
    if (!block)
        return FALSE;
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
        // Only a stream that exists frees the block.
        ::GlobalFree(block);
        return FALSE;
    }
    IPicture* picture = nullptr;
    const HRESULT loaded =
        ::OleLoadPicture(stream, static_cast<LONG>(length), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(loaded) || !picture)
        return FALSE;
    // The picture object deletes its bitmap when it goes, so the target keeps a copy of its own.
    HBITMAP copy = nullptr;
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle))
        && handle)
        copy = static_cast<HBITMAP>(::CopyImage(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP,
                                                0, 0, LR_CREATEDIBSECTION));
    picture->Release();
    if (!copy)
        return FALSE;
    BITMAP info = {};
    ::GetObjectW(copy, sizeof(info), &info);
    bitmap.DeleteObject();
    bitmap.Attach(copy);
    size = CSize(info.bmWidth, std::labs(info.bmHeight));
    return TRUE;
}

void CopyBitmapPart(CDC* dc, CBitmap& target, CBitmap& source, int left, int top, int right, int bottom)
{
    if (!source.GetSafeHandle())
        return;
    const int width = right - left, height = bottom - top;
    target.DeleteObject();
    if (!target.CreateCompatibleBitmap(dc, width, height))
        return;
    CDC from, to;
    if (!from.CreateCompatibleDC(dc) || !to.CreateCompatibleDC(dc))
        return;
    CBitmap* oldFrom = from.SelectObject(&source);
    CBitmap* oldTo = to.SelectObject(&target);
    to.BitBlt(0, 0, width, height, &from, left, top, SRCCOPY);
    from.SelectObject(oldFrom);
    to.SelectObject(oldTo);
}

CRegionRects::~CRegionRects()
{
    if (m_result)
        ::DeleteObject(m_result);
    if (m_block)
        ::GlobalFree(m_block);
}

void CRegionRects::Fail()
{
    if (m_result)
        ::DeleteObject(m_result);
    m_result = nullptr;
    if (m_block)
        ::GlobalFree(m_block);
    m_block = nullptr;
    m_capacity = 0;
    m_failed = TRUE;
}

BOOL CRegionRects::Add(int left, int top, int right, int bottom)
{
    if (m_failed)
        return FALSE;
    RGNDATAHEADER* header = nullptr;
    if (!m_block) {
        m_block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(RGNDATAHEADER) + kGrowth * sizeof(RECT));
        if (!m_block) {
            Fail();
            return FALSE;
        }
        m_capacity = kGrowth;
        header = static_cast<RGNDATAHEADER*>(::GlobalLock(m_block));
        if (!header) {
            Fail();
            return FALSE;
        }
        *header = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 0, 0, {0x7FFFFFFF, 0x7FFFFFFF, 0, 0}};
        ::GlobalUnlock(m_block);
    }
    header = static_cast<RGNDATAHEADER*>(::GlobalLock(m_block));
    if (!header) {
        Fail();
        return FALSE;
    }
    if (header->nCount == m_capacity) {
        ::GlobalUnlock(m_block);
        // A failed growth keeps the old block, which Fail frees.
        HGLOBAL grown =
            ::GlobalReAlloc(m_block, sizeof(RGNDATAHEADER) + (m_capacity + kGrowth) * sizeof(RECT), GMEM_MOVEABLE);
        if (!grown) {
            Fail();
            return FALSE;
        }
        m_block = grown;
        m_capacity += kGrowth;
        header = static_cast<RGNDATAHEADER*>(::GlobalLock(m_block));
        if (!header) {
            Fail();
            return FALSE;
        }
    }
    RECT* rects = reinterpret_cast<RECT*>(header + 1);
    rects[header->nCount++] = RECT{left, top, right, bottom};
    header->rcBound.left = std::min(header->rcBound.left, static_cast<LONG>(left));
    header->rcBound.top = std::min(header->rcBound.top, static_cast<LONG>(top));
    header->rcBound.right = std::max(header->rcBound.right, static_cast<LONG>(right));
    header->rcBound.bottom = std::max(header->rcBound.bottom, static_cast<LONG>(bottom));
    const BOOL full = header->nCount == kBatch;
    ::GlobalUnlock(m_block);
    return full ? Flush() : TRUE;
}

BOOL CRegionRects::Flush()
{
    if (!m_block)
        return TRUE;
    auto* header = static_cast<RGNDATAHEADER*>(::GlobalLock(m_block));
    if (!header) {
        Fail();
        return FALSE;
    }
    HRGN part = nullptr;
    if (header->nCount) {
        part = ::ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + header->nCount * sizeof(RECT),
                                 reinterpret_cast<const RGNDATA*>(header));
        if (part) {
            header->nCount = 0;
            header->rcBound = RECT{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
        }
    }
    const BOOL hadRects = header->nCount != 0;
    ::GlobalUnlock(m_block);
    if (hadRects) {
        Fail();
        return FALSE;
    }
    if (!part)
        return TRUE;
    if (!m_result) {
        m_result = part;
    } else {
        ::CombineRgn(m_result, m_result, part, RGN_OR);
        ::DeleteObject(part);
    }
    return TRUE;
}

HRGN CRegionRects::Finish()
{
    HRGN result = nullptr;
    if (!m_failed && Flush()) {
        result = m_result;
        m_result = nullptr;
    }
    Fail();
    m_failed = FALSE;
    return result;
}

HRGN BitmapToRegionEx(HBITMAP bitmap, int mode, int limit, COLORREF key, COLORREF tolerance)
{
    if (!bitmap)
        return nullptr;
    LONG width = 0, height = 0;
    BYTE* bits = nullptr;
    HBITMAP section = CopyTo32BitSection(bitmap, &width, &height, &bits);
    if (!section)
        return nullptr;
    const int lowRed = GetRValue(key), lowGreen = GetGValue(key), lowBlue = GetBValue(key);
    const int highRed = std::min(255, lowRed + GetRValue(tolerance));
    const int highGreen = std::min(255, lowGreen + GetGValue(tolerance));
    const int highBlue = std::min(255, lowBlue + GetBValue(tolerance));
    // A section pixel lies in memory as blue, green, red, unused.
    auto inKey = [&](const BYTE* pixel) {
        return pixel[2] >= lowRed && pixel[2] <= highRed && pixel[1] >= lowGreen && pixel[1] <= highGreen
            && pixel[0] >= lowBlue && pixel[0] <= highBlue;
    };
    const size_t stride = static_cast<size_t>(width) * 4;
    const LONG firstColumn = mode == 2 ? std::max(0, limit) : 0;
    CRegionRects rects;
    BOOL good = TRUE;
    for (LONG y = 0; y < height && good; ++y) {
        if (mode == 3 && y <= limit)
            continue;
        const BYTE* row = bits + static_cast<size_t>(height - 1 - y) * stride;  // bottom-up
        for (LONG x = firstColumn; x < width && good; ++x) {
            const LONG x0 = x;
            while (x < width && !inKey(row + x * 4))
                ++x;
            if (x > x0)
                good = rects.Add(x0, y, x, y + 1);
        }
    }
    HRGN result = good ? rects.Finish() : nullptr;
    ::DeleteObject(section);
    return result;
}

HRGN BitmapToRegion(HBITMAP bitmap, COLORREF key, COLORREF tolerance)
{
    return BitmapToRegionEx(bitmap, 0, 0, key, tolerance);
}

WORD DIBNumColors(LPCVOID header)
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

WORD DIBColorTableSize(LPCVOID header)
{
    const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
    const WORD entry = info->biSize == sizeof(BITMAPINFOHEADER) ? sizeof(RGBQUAD) : sizeof(RGBTRIPLE);
    return static_cast<WORD>(DIBNumColors(header) * entry);
}

HANDLE DDBToDIB(HBITMAP bitmap, DWORD compression, HPALETTE palette)
{
    BITMAP bm = {};
    if (compression == BI_BITFIELDS || !bitmap || !::GetObjectW(bitmap, sizeof(bm), &bm))
        return nullptr;
    if (!palette)
        palette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    HDC screen = ::GetDC(nullptr);
    HPALETTE oldPalette = ::SelectPalette(screen, palette, FALSE);
    ::RealizePalette(screen);

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    header.biCompression = compression;
    const DWORD colours = header.biBitCount <= 8 ? (1u << header.biBitCount) : 0;
    const SIZE_T headerBytes = header.biSize + colours * sizeof(RGBQUAD);

    HANDLE result = nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, headerBytes);
    if (block) {
        auto* info = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
        if (info) {
            *info = header;
            // Without pixels the conversion only fills in the image size.
            ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(std::labs(header.biHeight)), nullptr,
                        reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
            header = *info;
            ::GlobalUnlock(block);
        }
        if (header.biSizeImage == 0) {
            header.biSizeImage =
                static_cast<DWORD>(((static_cast<ULONGLONG>(header.biBitCount) * header.biWidth + 31) & ~31ULL) / 8
                                   * std::labs(header.biHeight));
            if (compression != BI_RGB)
                header.biSizeImage = header.biSizeImage * 3 / 2;
        }
        HGLOBAL grown = info ? ::GlobalReAlloc(block, headerBytes + header.biSizeImage, GMEM_MOVEABLE) : nullptr;
        if (grown) {
            block = grown;
            auto* full = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
            if (full) {
                *full = header;
                const int lines = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(std::labs(header.biHeight)),
                                              reinterpret_cast<BYTE*>(full) + headerBytes,
                                              reinterpret_cast<BITMAPINFO*>(full), DIB_RGB_COLORS);
                ::GlobalUnlock(block);
                if (lines != 0)
                    result = block;
            }
        }
        if (!result)
            ::GlobalFree(block);
    }
    ::SelectPalette(screen, oldPalette, FALSE);
    ::ReleaseDC(nullptr, screen);
    return result;
}

BOOL WriteDIB(HANDLE dib, LPCWSTR path)
{
    if (!dib)
        return FALSE;
    // The block is checked whole before the file is made, so a bad block leaves an existing file as it was.
    const SIZE_T blockBytes = ::GlobalSize(dib);
    if (blockBytes < sizeof(BITMAPINFOHEADER))
        return FALSE;
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib));
    if (!header)
        return FALSE;
    BOOL written = FALSE;
    if (header->biSize == sizeof(BITMAPINFOHEADER)) {
        ULONGLONG image = header->biSizeImage;
        if (header->biCompression != BI_RLE8 && header->biCompression != BI_RLE4)
            image =
                (static_cast<ULONGLONG>(header->biBitCount) * static_cast<ULONGLONG>(std::labs(header->biWidth)) + 31)
                / 32 * 4 * static_cast<ULONGLONG>(std::labs(header->biHeight));
        const ULONGLONG table = DIBColorTableSize(header);
        const ULONGLONG dibBytes = header->biSize + table + image;
        if (image <= 0xFFFFFFFFULL && dibBytes <= blockBytes && sizeof(BITMAPFILEHEADER) + dibBytes <= 0xFFFFFFFFULL) {
            header->biSizeImage = static_cast<DWORD>(image);
            BITMAPFILEHEADER fileHeader = {};
            fileHeader.bfType = 0x4D42;  // "BM"
            fileHeader.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + dibBytes);
            fileHeader.bfOffBits = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + header->biSize + table);
            HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                DWORD done = 0;
                written = ::WriteFile(file, &fileHeader, sizeof(fileHeader), &done, nullptr)
                    && done == sizeof(fileHeader)
                    && ::WriteFile(file, header, static_cast<DWORD>(dibBytes), &done, nullptr) && done == dibBytes;
                ::CloseHandle(file);
                if (!written)
                    ::DeleteFileW(path);
            }
        }
    }
    ::GlobalUnlock(dib);
    return written;
}
