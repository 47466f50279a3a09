// The picture functions of the settings library's skinned windows: loading a picture file into a GDI bitmap,
// a window region from a bitmap's non-white pixels, cutting an area out of a skin picture, a 32-bit DIB.
#pragma once

#include "classlib/Afx.h"

#include <vector>

// Decodes the file through the OLE picture loader (BMP, JPEG, GIF, icons; Windows' loader takes no PNG) and
// puts a copy of the picture into bitmap, its size into size. A file that cannot be opened or decoded leaves
// both untouched.
void LoadPictureFile(LPCWSTR path, CBitmap& bitmap, CSize& size);

// A new region of the bitmap's pixels that are not pure white (255, 255, 255), or null for an empty handle
// or when the working bitmap cannot be made. The caller owns the region (or hands it to SetWindowRgn).
HRGN BitmapToRegion(HBITMAP bitmap);

// Replaces target's picture by a copy of source's area (x, y)-(right, bottom), compatible with dc.
// Nothing happens when the source has no picture.
void CopyBitmapArea(CBitmap& target, CDC* dc, CBitmap& source, int x, int y, int right, int bottom);

// A bottom-up 32-bit DIB section of width x height; given a bitmap object, it replaces its picture.
HBITMAP Create32BitBitmap(int width, int height, CBitmap* bitmap = nullptr);

// Accumulates one-pixel-high runs and turns them into a region, one region call per kBatch rectangles.
class CRegionRuns
{
public:
    static constexpr DWORD kBatch = 2000;
    ~CRegionRuns();
    // FALSE when memory for the run could not be had (the region then lacks it).
    BOOL Add(int x0, int x1, int y);
    // The region of every run added (null when none); the builder starts afresh.
    HRGN Finish();

private:
    BOOL Flush();
    std::vector<RECT> m_rects;
    HRGN m_result = nullptr;
};
