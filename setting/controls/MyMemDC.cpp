// The one-paint memory DC.
#include "setting/controls/MyMemDC.h"

CMyMemDC::CMyMemDC(CDC* target) : m_target(target), m_offScreen(target->GetDeviceCaps(TECHNOLOGY) != DT_RASPRINTER)
{
    if (!m_offScreen) {
        // Borrowed: the target keeps the handle, this object only draws through it.
        m_hDC = target->m_hDC;
        return;
    }
    target->GetClipBox(&m_area);
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_area.Width(), m_area.Height());
    m_previous = ::SelectObject(m_hDC, m_bitmap);
    ::SetWindowOrgEx(m_hDC, m_area.left, m_area.top, nullptr);
}

CMyMemDC::~CMyMemDC()
{
    if (m_offScreen) {
        m_target->BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), this, m_area.left, m_area.top,
                         SRCCOPY);
        ::SelectObject(m_hDC, m_previous);
    } else {
        m_hDC = nullptr;
    }
    m_bitmap.DeleteObject();
}
