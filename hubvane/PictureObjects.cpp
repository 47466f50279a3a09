// The picture functions for class-library bitmap objects.
#include "hubvane/PictureObjects.h"

#include "hubvane/ImageProcess.h"

void LoadPictureFile(LPCWSTR path, CBitmap& picture, SIZE* size)
{
    HBITMAP loaded = nullptr;
    LoadPictureFile(path, loaded, size);
    if (!loaded)
        return;
    picture.DeleteObject();
    picture.Attach(loaded);
}

void CopyBitmapArea(HDC dc, CBitmap& destination, CBitmap& source, int left, int top, int right, int bottom)
{
    HBITMAP from = static_cast<HBITMAP>(source.GetSafeHandle());
    if (!from)
        return;
    HBITMAP area = nullptr;
    CopyBitmapArea(dc, area, from, left, top, right, bottom);
    destination.DeleteObject();
    if (area)
        destination.Attach(area);
}
