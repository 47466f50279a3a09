// The animated resource picture and its drawing thread.
#include "setting/dialogs/ImageEx.h"

#include "classlib/Afx.h"

#include <vector>

UINT FrameDelayMs(const UINT* delays, UINT delayCount, UINT frame)
{
    if (!delays || delayCount == 0)
        return 0;
    const UINT value = frame < delayCount && delays[frame] != 0 ? delays[frame] : delays[0];
    return value * 10;
}

CResourceStream::CResourceStream(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC resource = ::FindResourceW(module, name, type);
    const DWORD size = resource ? ::SizeofResource(module, resource) : 0;
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return;
    void* target = ::GlobalLock(block);
    if (!target) {
        ::GlobalFree(block);
        return;
    }
    memcpy(target, bytes, size);
    ::GlobalUnlock(block);
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &m_stream))) {
        m_stream = nullptr;
        ::GlobalFree(block);
        return;
    }
    m_loaded = TRUE;
}

CResourceStream::~CResourceStream()
{
    if (m_stream)
        m_stream->Release();
}

ImageEx::ImageEx(LPCWSTR name, LPCWSTR type)
    : CResourceStream(AfxGetResourceHandle(), name, type), Gdiplus::Image(m_stream), m_module(AfxGetResourceHandle())
{
    m_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_run = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!m_loaded)
        return;
    const UINT dimensions = GetFrameDimensionsCount();
    if (dimensions > 0) {
        std::vector<GUID> ids(dimensions);
        if (GetFrameDimensionsList(ids.data(), dimensions) == Gdiplus::Ok)
            m_frameCount = GetFrameCount(&ids[0]);
    }
    const UINT size = GetPropertyItemSize(PropertyTagFrameDelay);
    if (size >= sizeof(Gdiplus::PropertyItem)) {
        m_delays = static_cast<Gdiplus::PropertyItem*>(malloc(size));
        if (m_delays && GetPropertyItem(PropertyTagFrameDelay, size, m_delays) != Gdiplus::Ok) {
            free(m_delays);
            m_delays = nullptr;
        }
    }
}

ImageEx::~ImageEx()
{
    if (m_thread) {
        ::SetEvent(m_stop);
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }
    if (m_stop)
        ::CloseHandle(m_stop);
    if (m_run)
        ::CloseHandle(m_run);
    free(m_delays);
}

UINT ImageEx::DelayCount() const
{
    return m_delays && m_delays->value ? m_delays->length / sizeof(UINT) : 0;
}

const UINT* ImageEx::Delays() const
{
    return m_delays ? static_cast<const UINT*>(m_delays->value) : nullptr;
}

BOOL ImageEx::StartAnimation()
{
    if (!m_loaded || m_frameCount <= 1 || m_thread)
        return m_thread != nullptr;
    m_thread = ::CreateThread(nullptr, 0, AnimationThread, this, CREATE_SUSPENDED, nullptr);
    if (!m_thread)
        return FALSE;
    ::ResumeThread(m_thread);
    return TRUE;
}

DWORD WINAPI ImageEx::AnimationThread(LPVOID picture)
{
    static_cast<ImageEx*>(picture)->Animate();
    return 0;
}

// The frame drawn in a pass is the one selected in the pass before, so the first is drawn twice at the start.
void ImageEx::Animate()
{
    m_position = 0;
    for (;;) {
        ::WaitForSingleObject(m_run, INFINITE);
        const UINT width = GetWidth(), height = GetHeight();
        if (HDC dc = ::GetDC(m_window)) {
            {
                Gdiplus::Graphics graphics(dc);
                graphics.DrawImage(this, m_x, m_y, static_cast<INT>(width), static_cast<INT>(height));
            }
            ::ReleaseDC(m_window, dc);
        }
        SelectActiveFrame(&Gdiplus::FrameDimensionTime, m_position);
        if (++m_position >= m_frameCount)
            m_position = 0;
        if (::WaitForSingleObject(m_stop, FrameDelayMs(Delays(), DelayCount(), m_position)) == WAIT_OBJECT_0)
            return;
    }
}
