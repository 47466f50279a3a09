// The picture functions for class-library bitmap objects: the object owns the bitmap it is given.
#pragma once

#include "classlib/Gdi.h"

// On any failure the object and *size are left as they were.
void LoadPictureFile(LPCWSTR path, CBitmap& picture, SIZE* size = nullptr);
// destination = that area of source as a new 32-bit bitmap; nothing when source has no bitmap.
void CopyBitmapArea(HDC dc, CBitmap& destination, CBitmap& source, int left, int top, int right, int bottom);
