// CFileCursor: a cursor file loaded once.
#include "setting/page/FileCursor.h"

CFileCursor::~CFileCursor()
{
    if (m_cursor)
        ::DestroyCursor(m_cursor);
}

HCURSOR CFileCursor::Get(LPCWSTR path, LPCWSTR fallback)
{
    if (!m_tried) {
        m_tried = true;
        m_cursor =
            static_cast<HCURSOR>(::LoadImageW(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    }
    return m_cursor ? m_cursor : ::LoadCursorW(nullptr, fallback);
}
