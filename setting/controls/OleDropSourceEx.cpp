// The drag-image drop source.
#include "setting/controls/OleDropSourceEx.h"

IMPLEMENT_DYNAMIC(COleDropSourceEx, COleDropSource)

COleDropSourceEx::COleDropSourceEx() : m_labelColour(::GetSysColor(COLOR_WINDOWTEXT)) {}

BOOL COleDropSourceEx::SetText(LPCWSTR text, const LOGFONTW* font)
{
    if (!text || !*text)
        return 0;
    m_label = text;
    if (font) {
        m_labelFont.DeleteObject();
        m_labelFont.CreateFontIndirect(font);
    }
    m_labelGap = 5;
    return 1;
}

BOOL COleDropSourceEx::SetDragImageFromFile(LPCWSTR path)
{
    CImage image;
    if (!path || FAILED(image.Load(path)))
        return 0;
    return SetDragImage(image);
}

BOOL COleDropSourceEx::SetDragImage(HBITMAP bitmap)
{
    m_dragImage.DeleteImageList();
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return 0;
    HDC screen = ::GetDC(nullptr);
    int saved = ::SaveDC(screen);
    const int bw = info.bmWidth, bh = info.bmHeight;
    const bool squeeze = m_maxWidth && m_maxHeight && (bw > m_maxWidth || bh > m_maxHeight);
    const int imageWidth = squeeze ? m_maxWidth : bw, height = squeeze ? m_maxHeight : bh;
    int total = imageWidth;
    HFONT font = m_labelFont.GetSafeHandle() ? static_cast<HFONT>(m_labelFont) : nullptr;
    if (!m_label.IsEmpty()) {
        HGDIOBJ oldFont = font ? ::SelectObject(screen, font) : nullptr;
        RECT measure = {0, 0, 0, 0};
        ::DrawTextW(screen, m_label, m_label.GetLength(), &measure, DT_CALCRECT | DT_SINGLELINE);
        if (oldFont)
            ::SelectObject(screen, oldFont);
        total += m_labelGap + measure.right;
    }
    HBITMAP image = ::CreateCompatibleBitmap(screen, total, height);
    HDC target = ::CreateCompatibleDC(screen), source = ::CreateCompatibleDC(screen);
    HGDIOBJ oldTarget = ::SelectObject(target, image), oldSource = ::SelectObject(source, bitmap);
    ::Rectangle(target, 0, 0, bw, bh);
    if (m_maxWidth && m_maxHeight) {
        ::SetStretchBltMode(target, HALFTONE);
        ::StretchBlt(target, 0, 0, imageWidth, height, source, 0, 0, bw, bh, SRCCOPY);
    } else {
        ::BitBlt(target, 0, 0, bw, bh, source, 0, 0, SRCCOPY);
    }
    if (!m_label.IsEmpty()) {
        ::SetBkMode(target, TRANSPARENT);
        ::SetTextColor(target, m_labelColour);
        HGDIOBJ oldFont = font ? ::SelectObject(target, font) : nullptr;
        RECT strip = {imageWidth, 0, total, height};
        HBRUSH mask = ::CreateSolidBrush(m_maskColour);
        ::FillRect(target, &strip, mask);
        ::DeleteObject(mask);
        RECT text = {imageWidth + m_labelGap, 0, total, height};
        ::DrawTextW(target, m_label, m_label.GetLength(), &text, DT_SINGLELINE | DT_VCENTER);
        if (oldFont)
            ::SelectObject(target, oldFont);
    }
    ::SelectObject(source, oldSource);
    ::SelectObject(target, oldTarget);
    ::DeleteDC(source);
    ::DeleteDC(target);
    m_dragImage.Create(total, height, ILC_COLOR24 | ILC_MASK, 1, 1);
    CBitmap* wrapped = CBitmap::FromHandle(image);
    m_dragImage.Add(wrapped, m_maskColour);
    ::DeleteObject(image);
    ::RestoreDC(screen, saved);
    ::ReleaseDC(nullptr, screen);
    return 1;
}

BOOL COleDropSourceEx::OnBeginDrag(CWnd* wnd)
{
    if (!COleDropSource::OnBeginDrag(wnd))
        return 0;
    if (m_dragImage.GetSafeHandle()) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        m_dragImage.BeginDrag(0, CPoint(0, 0));
        CImageList::DragEnter(CWnd::GetDesktopWindow(), CPoint(cursor.x, cursor.y));
        m_dragging = TRUE;
    }
    return 1;
}

SCODE COleDropSourceEx::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    SCODE answer = COleDropSource::QueryContinueDrag(escapePressed, keyState);
    if (m_dragging) {
        if (answer == S_OK) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            CImageList::DragMove(CPoint(cursor.x, cursor.y));
        } else {
            CImageList::DragLeave(CWnd::GetDesktopWindow());
            CImageList::EndDrag();
            m_dragging = FALSE;
        }
    }
    return answer;
}
