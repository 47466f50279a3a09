// COsdPicture: a GDI+ picture decoded from a "PNG" resource of a module.
// GDI+ may read a picture's stream again whenever the picture is drawn, so the stream and the memory under
// it live exactly as long as the picture.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

class COsdPicture
{
public:
    COsdPicture() = default;
    ~COsdPicture() { Reset(); }
    COsdPicture(const COsdPicture&) = delete;
    COsdPicture& operator=(const COsdPicture&) = delete;

    // Decodes the resource; FALSE (and empty) when it is missing, empty or not a picture GDI+ reads.
    // GDI+ must be started.
    BOOL Load(HMODULE module, UINT resource);
    // Deletes the picture, then its stream. GDI+ must still be running when there is a picture.
    void Reset();

    Gdiplus::Image* Get() const { return m_image.get(); }
    int Width() const { return m_image ? static_cast<int>(m_image->GetWidth()) : 0; }
    int Height() const { return m_image ? static_cast<int>(m_image->GetHeight()) : 0; }

private:
    std::unique_ptr<Gdiplus::Image> m_image;
    IStream* m_stream = nullptr;  // owns its memory block (freed with the last release)
};

// GDI+ started for the lifetime of the object.
class CGdiplusSession
{
public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;
    bool Started() const { return m_token != 0; }

private:
    ULONG_PTR m_token = 0;
};
