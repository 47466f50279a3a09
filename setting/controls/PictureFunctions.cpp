// Picture loading, regions from masks, area copies and 32-bit DIB sections.
#include "setting/controls/PictureFunctions.h"

#include <olectl.h>

#include <memory>

namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

// The whole file in a movable memory block, or null.
HGLOBAL ReadFileToGlobal(LPCWSTR path)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    std::unique_ptr<void, HandleCloser> closer(file);
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
        return nullptr;
    DWORD bytes = static_cast<DWORD>(size.QuadPart);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return nullptr;
    void* data = ::GlobalLock(block);
    DWORD read = 0;
    BOOL ok = data && ::ReadFile(file, data, bytes, &read, nullptr) && read == bytes;
    if (data)
        ::GlobalUnlock(block);
    if (!ok) {
        ::GlobalFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace

void LoadPictureFile(LPCWSTR path, CBitmap& bitmap, CSize& size)
{
    if (!path)
        return;
    HGLOBAL block = ReadFileToGlobal(path);
    if (!block)
        return;
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {  // the block belongs to the stream
        ::GlobalFree(block);
        return;
    }
    IPicture* picture = nullptr;
    HRESULT decoded = ::OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(decoded) || !picture)
        return;
    // The picture object owns its bitmap and deletes it on release, so the bitmap keeps a copy.
    OLE_HANDLE handle = 0;
    short type = PICTYPE_UNINITIALIZED;
    HBITMAP copy = nullptr;
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle)))
        copy = static_cast<HBITMAP>(
            ::CopyImage(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP, 0, 0, 0));
    picture->Release();
    if (!copy)
        return;
    BITMAP info = {};
    ::GetObjectW(copy, sizeof(info), &info);
    bitmap.DeleteObject();
    bitmap.Attach(copy);
    size = CSize(info.bmWidth, info.bmHeight);
}

CRegionRuns::~CRegionRuns()
{
    if (m_result)
        ::DeleteObject(m_result);
}

BOOL CRegionRuns::Add(int x0, int x1, int y)
{
    try {
        m_rects.push_back(RECT{x0, y, x1, y + 1});
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (m_rects.size() >= kBatch)
        return Flush();
    return TRUE;
}

BOOL CRegionRuns::Flush()
{
    if (m_rects.empty())
        return TRUE;
    RECT bounds = {0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
    for (const RECT& r : m_rects) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    DWORD count = static_cast<DWORD>(m_rects.size());
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    RGNDATA* region = reinterpret_cast<RGNDATA*>(data.data());
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = count;
    region->rdh.nRgnSize = 0;
    region->rdh.rcBound = bounds;
    memcpy(region->Buffer, m_rects.data(), count * sizeof(RECT));
    m_rects.clear();
    HRGN part = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
    if (!part)
        return FALSE;
    if (!m_result) {
        m_result = part;
    } else {
        ::CombineRgn(m_result, m_result, part, RGN_OR);
        ::DeleteObject(part);
    }
    return TRUE;
}

HRGN CRegionRuns::Finish()
{
    Flush();
    HRGN result = m_result;
    m_result = nullptr;
    m_rects.clear();
    return result;
}

HRGN BitmapToRegion(HBITMAP bitmap)
{
    if (!bitmap)
        return nullptr;
    BITMAP info = {};
    if (!::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    const int width = info.bmWidth, height = info.bmHeight;
    CDC memory, source;
    if (!memory.CreateCompatibleDC(nullptr) || !source.CreateCompatibleDC(nullptr))
        return nullptr;
    BYTE* bits = nullptr;
    BITMAPINFO dibInfo = {};
    dibInfo.bmiHeader.biSize = sizeof(dibInfo.bmiHeader);
    dibInfo.bmiHeader.biWidth = width;
    dibInfo.bmiHeader.biHeight = height;  // bottom-up: the top image row is the last in memory
    dibInfo.bmiHeader.biPlanes = 1;
    dibInfo.bmiHeader.biBitCount = 32;
    dibInfo.bmiHeader.biCompression = BI_RGB;
    HBITMAP dib = ::CreateDIBSection(memory, &dibInfo, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    if (!dib)
        return nullptr;
    HGDIOBJ oldDib = ::SelectObject(memory, dib);
    HGDIOBJ oldSource = ::SelectObject(source, bitmap);
    ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(source, oldSource);
    ::GdiFlush();

    const int stride = width * 4;  // 32-bit rows are always a multiple of 4 bytes
    CRegionRuns runs;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bits + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            int x0 = x;
            while (x < width && !(row[x * 4] == 255 && row[x * 4 + 1] == 255 && row[x * 4 + 2] == 255))
                ++x;
            if (x > x0)
                runs.Add(x0, x, y);
        }
    }
    HRGN result = runs.Finish();
    ::SelectObject(memory, oldDib);
    ::DeleteObject(dib);
    return result;
}

void CopyBitmapArea(CBitmap& target, CDC* dc, CBitmap& source, int x, int y, int right, int bottom)
{
    if (!source.GetSafeHandle())
        return;
    target.DeleteObject();
    target.CreateCompatibleBitmap(dc, right - x, bottom - y);
    CDC from, to;
    from.CreateCompatibleDC(dc);
    to.CreateCompatibleDC(dc);
    CBitmap* oldFrom = from.SelectObject(&source);
    CBitmap* oldTo = to.SelectObject(&target);
    to.BitBlt(0, 0, right - x, bottom - y, &from, x, y, SRCCOPY);
    from.SelectObject(oldFrom);
    to.SelectObject(oldTo);
}

HBITMAP Create32BitBitmap(int width, int height, CBitmap* bitmap)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP made = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        bitmap->DeleteObject();
        bitmap->Attach(made);
    }
    return made;
}
