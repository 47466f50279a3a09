// Picture and region functions of the launcher's skinned windows: load, cut, shape, save.
// A "picture" here is an owned GDI bitmap handle; a function that replaces it deletes the old one.
#pragma once

#include <windows.h>

// Loads a BMP, JPEG, GIF, icon or metafile through the system's OLE picture loader (Windows' loader
// takes no PNG, so the skins stay BMP and JPEG). On any failure picture and *size are left as they were.
void LoadPictureFile(LPCWSTR path, HBITMAP& picture, SIZE* size = NULL);

// A 32-bit bottom-up DIB section; when picture is given its old bitmap is deleted and this one attached.
HBITMAP Create32BitBitmap(int width, int height, HBITMAP* picture = NULL);

// destination = the area (left, top, right, bottom) of source as a new 32-bit bitmap; nothing without a source.
void CopyBitmapArea(HDC dc, HBITMAP& destination, HBITMAP source, int left, int top, int right, int bottom);

// The region of every pixel whose colour lies outside [transparent, transparent + tolerance] per
// component. The caller owns the region. NULL without a bitmap or when GDI fails.
HRGN BitmapToRegion(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance);

// A packed DIB (header, colour table, bits) of the bitmap in a global memory block; NULL on failure
// and for BI_BITFIELDS. The caller frees the block.
HANDLE DDBToDIB(HBITMAP bitmap, DWORD compression, HPALETTE palette = NULL);
// Writes a packed DIB with a 40-byte header as a BMP file.
BOOL WriteDIB(HANDLE dib, LPCWSTR path);
WORD DibNumColors(const void* header);
WORD DibPaletteSize(const void* header);
