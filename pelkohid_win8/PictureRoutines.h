// The service's picture routines: loading a picture file, cutting part of a bitmap, a window region from a
// mask bitmap, and converting and saving packed device-independent bitmaps.
#pragma once

#include "classlib/Afx.h"

// Decodes the file through the OLE picture loader (BMP, JPEG, GIF, icons; Windows' loader takes no PNG) and
// attaches a copy of its bitmap to bitmap (the previous picture is deleted), its size to size. Any failure
// leaves both untouched and answers FALSE. reserved is not used.
BOOL LoadPictureFile(HDC reserved, LPCWSTR path, CBitmap& bitmap, CSize& size);

// target = the part (left, top)-(right, bottom) of source as a bitmap compatible with dc (the previous
// picture is deleted). Nothing happens when source holds no picture.
void CopyBitmapPart(CDC* dc, CBitmap& target, CBitmap& source, int left, int top, int right, int bottom);

// The region of the pixels outside the colour range [key, key + tolerance] (per red, green and blue byte,
// capped at 255), or null for a null bitmap, when every pixel lies inside the range or on a GDI or memory
// failure. The caller owns the region.
HRGN BitmapToRegion(HBITMAP bitmap, COLORREF key, COLORREF tolerance);
// As BitmapToRegion, with a mode: 2 starts each row's scan at column limit, 3 keeps only rows y > limit,
// any other mode scans everything.
HRGN BitmapToRegionEx(HBITMAP bitmap, int mode, int limit, COLORREF key, COLORREF tolerance);

// A packed DIB (40-byte header, colour table, pixels) of the bitmap in movable global memory, converted
// through palette (null: the default palette); null for BI_BITFIELDS or on failure. The caller frees it.
HANDLE DDBToDIB(HBITMAP bitmap, DWORD compression, HPALETTE palette);
// Writes the packed DIB as a BMP file. FALSE, with no file touched, for a null handle, a header other than
// 40 bytes or a block shorter than its header says; FALSE, with the partial file deleted, on a write error.
BOOL WriteDIB(HANDLE dib, LPCWSTR path);

// Colour-table entries of a 40-byte or 12-byte bitmap header, and the table's size in bytes.
WORD DIBNumColors(LPCVOID header);
WORD DIBColorTableSize(LPCVOID header);

// One-pixel-high runs of a mask as the rectangles of a region: the buffer grows by 100 rectangles, and every
// 2000 rectangles become a region ORed into the result.
class CRegionRects
{
public:
    static constexpr DWORD kGrowth = 100;
    static constexpr DWORD kBatch = 2000;

    CRegionRects() = default;
    ~CRegionRects();
    CRegionRects(const CRegionRects&) = delete;
    CRegionRects& operator=(const CRegionRects&) = delete;

    // FALSE once memory or a region could not be had; the builder then holds nothing.
    BOOL Add(int left, int top, int right, int bottom);
    // The region of every rectangle added (null when none or after a failure); the builder starts afresh.
    HRGN Finish();

private:
    BOOL Flush();
    void Fail();

    HGLOBAL m_block = nullptr;  // RGNDATAHEADER followed by m_capacity rectangles
    DWORD m_capacity = 0;
    HRGN m_result = nullptr;
    BOOL m_failed = FALSE;
};
