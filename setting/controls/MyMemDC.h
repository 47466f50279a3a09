// CMyMemDC: an off-screen device context for one paint. Drawing goes to a memory bitmap in the target's
// coordinates and is copied to the target in one step when the object goes out of scope; a printer target is
// drawn into directly.
#pragma once

#include "classlib/Afx.h"

class CMyMemDC : public CDC
{
public:
    explicit CMyMemDC(CDC* target);
    ~CMyMemDC() override;

    BOOL IsOffScreen() const { return m_offScreen; }

private:
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
    CDC* m_target;
    CRect m_area;
    BOOL m_offScreen;
};
