// ImageEx: an animated GIF of the library's resources as a GDI+ image, played into a window by a thread of
// its own (each pass draws the active frame, selects the next and waits its delay).
#pragma once

#include <windows.h>

#include <gdiplus.h>

// The delay of one frame in milliseconds, from the frame-delay property's values (hundredths of a second,
// one per frame). Some decoders fill only the first value: a zero or missing value takes the first's.
UINT FrameDelayMs(const UINT* delays, UINT delayCount, UINT frame);

// The resource's bytes on a stream over a movable global block (freed with the stream). A base of ImageEx
// so that the stream exists before the image is made from it.
class CResourceStream
{
protected:
    CResourceStream(HMODULE module, LPCWSTR name, LPCWSTR type);
    ~CResourceStream();
    CResourceStream(const CResourceStream&) = delete;
    CResourceStream& operator=(const CResourceStream&) = delete;

    IStream* m_stream = nullptr;
    BOOL m_loaded = FALSE;  // the resource was found and copied into the stream
};

class ImageEx : private CResourceStream, public Gdiplus::Image
{
public:
    // The resource from the library's resource module.
    ImageEx(LPCWSTR name, LPCWSTR type);
    // Stops and joins the animation thread before the image goes.
    ~ImageEx() override;

    // Where the frames are drawn.
    void SetWindow(HWND window) { m_window = window; }
    void SetPosition(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    // Starts the animation thread (suspended, then resumed) when the picture loaded, has more than one
    // frame and has no thread yet. TRUE when a thread runs.
    BOOL StartAnimation();

    BOOL IsLoaded() const { return m_loaded; }
    UINT FrameCount() const { return m_frameCount; }
    HANDLE Thread() const { return m_thread; }
    // The delay values read at construction, one per frame as the decoder gives them.
    UINT DelayCount() const;
    const UINT* Delays() const;

private:
    static DWORD WINAPI AnimationThread(LPVOID picture);
    void Animate();

    HANDLE m_thread = nullptr;
    HANDLE m_run = nullptr;   // manual reset, set: waited for at the start of each pass
    HANDLE m_stop = nullptr;  // manual reset, clear: set to end the thread
    HMODULE m_module = nullptr;
    HWND m_window = nullptr;
    UINT m_frameCount = 0;
    UINT m_position = 0;
    Gdiplus::PropertyItem* m_delays = nullptr;  // property 0x5100, owned
    int m_x = 0;
    int m_y = 0;
};
