// COsdPicture and CGdiplusSession.
#include "osd/OsdPicture.h"

#include <cstring>

BOOL COsdPicture::Load(HMODULE module, UINT resource)
{
    Reset();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resource), L"PNG");
    DWORD size = found ? ::SizeofResource(module, found) : 0;
    HGLOBAL loaded = size ? ::LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return FALSE;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return FALSE;
    void* target = ::GlobalLock(block);
    if (!target) {
        ::GlobalFree(block);
        return FALSE;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(block);
    // From here the stream frees the block with its last release.
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {
        ::GlobalFree(block);
        return FALSE;
    }
    std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(stream));
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0) {
        image.reset();
        stream->Release();
        return FALSE;
    }
    m_image = std::move(image);
    m_stream = stream;
    return TRUE;
}

void COsdPicture::Reset()
{
    m_image.reset();
    if (m_stream) {
        m_stream->Release();
        m_stream = nullptr;
    }
}

CGdiplusSession::CGdiplusSession()
{
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok)
        m_token = 0;
}

CGdiplusSession::~CGdiplusSession()
{
    if (m_token)
        Gdiplus::GdiplusShutdown(m_token);
}
