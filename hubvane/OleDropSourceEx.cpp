// COleDropSourceEx: the drag picture.
#include "hubvane/OleDropSourceEx.h"

#include "classlib/Image.h"

COleDropSourceEx::COleDropSourceEx()
    : m_maxSize(60, 60), m_gap(5), m_textColor(::GetSysColor(COLOR_WINDOWTEXT)), m_maskColor(RGB(1, 2, 3))
{}

COleDropSourceEx::~COleDropSourceEx()
{
    if (m_hasImage)
        m_images.DeleteImageList();
}

BOOL COleDropSourceEx::SetText(LPCWSTR text, const LOGFONTW* font, int gap)
{
    if (!text || !*text)
        return FALSE;
    m_text = text;
    if (font) {
        m_font.DeleteObject();
        m_font.CreateFontIndirect(font);
    }
    m_gap = gap < 0 ? 0 : gap;
    return TRUE;
}

void COleDropSourceEx::SetColors(COLORREF text, COLORREF mask)
{
    m_textColor = text;
    m_maskColor = mask;
}

void COleDropSourceEx::SetMaxSize(int width, int height)
{
    m_maxSize = CSize(width, height);
}

BOOL COleDropSourceEx::SetImage(HBITMAP picture)
{
    BITMAP bm = {};
    if (!picture || ::GetObjectW(picture, sizeof(bm), &bm) == 0)
        return FALSE;
    if (m_hasImage) {
        m_images.DeleteImageList();
        m_hasImage = false;
    }
    HDC screen = ::GetDC(nullptr);
    const int saved = ::SaveDC(screen);

    const CSize pictureSize(bm.bmWidth, bm.bmHeight);
    const bool limited = m_maxSize.cx > 0 && m_maxSize.cy > 0;
    m_drawnSize = limited && (pictureSize.cx > m_maxSize.cx || pictureSize.cy > m_maxSize.cy) ? m_maxSize : pictureSize;
    m_imageSize = m_drawnSize;
    SIZE textSize = {};
    if (!m_text.IsEmpty()) {
        if (m_font.GetSafeHandle())
            ::SelectObject(screen, m_font.GetSafeHandle());
        ::GetTextExtentPoint32W(screen, m_text, m_text.GetLength(), &textSize);
        m_imageSize.cx += m_gap + textSize.cx;
    }

    HBITMAP image = ::CreateCompatibleBitmap(screen, m_imageSize.cx, m_imageSize.cy);
    HDC to = ::CreateCompatibleDC(screen), from = ::CreateCompatibleDC(screen);
    HGDIOBJ oldTo = ::SelectObject(to, image), oldFrom = ::SelectObject(from, picture);
    ::Rectangle(to, 0, 0, pictureSize.cx, pictureSize.cy);
    if (limited) {
        ::SetStretchBltMode(to, HALFTONE);
        ::StretchBlt(to, 0, 0, m_drawnSize.cx, m_drawnSize.cy, from, 0, 0, pictureSize.cx, pictureSize.cy, SRCCOPY);
    } else {
        ::BitBlt(to, 0, 0, pictureSize.cx, pictureSize.cy, from, 0, 0, SRCCOPY);
    }
    if (!m_text.IsEmpty()) {
        // Right of the picture only the text shows: the rest is the mask colour, transparent in the image.
        RECT textArea = {m_drawnSize.cx, 0, m_imageSize.cx, m_imageSize.cy};
        HBRUSH mask = ::CreateSolidBrush(m_maskColor);
        ::FillRect(to, &textArea, mask);
        ::DeleteObject(mask);
        ::SetBkMode(to, TRANSPARENT);
        ::SetTextColor(to, m_textColor);
        if (m_font.GetSafeHandle())
            ::SelectObject(to, m_font.GetSafeHandle());
        textArea.left += m_gap;
        ::DrawTextW(to, m_text, m_text.GetLength(), &textArea, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);

    m_images.Create(m_imageSize.cx, m_imageSize.cy, ILC_COLOR24 | ILC_MASK, 1, 1);
    CBitmap imageObject;
    imageObject.Attach(image);
    m_images.Add(&imageObject, m_maskColor);
    m_hasImage = true;
    ::RestoreDC(screen, saved);
    ::ReleaseDC(nullptr, screen);
    return TRUE;
}

BOOL COleDropSourceEx::SetImageFromResource(UINT bitmapId)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap)
        return FALSE;
    BOOL done = SetImage(bitmap);
    ::DeleteObject(bitmap);
    return done;
}

// Through the class library's image class: PNG, JPEG, GIF and BMP.
BOOL COleDropSourceEx::SetImageFromFile(LPCWSTR path)
{
    CImage image;
    if (!path || FAILED(image.Load(path)))
        return FALSE;
    return SetImage(image);
}

BOOL COleDropSourceEx::SetImageFromFolder(LPCWSTR folder, LPCWSTR file)
{
    if (!folder || !*folder || !file || !*file)
        return FALSE;
    WCHAR program[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    CString path(program);
    path = path.Left(path.ReverseFind(L'\\'));
    CString full;
    full.Format(L"%s\\%s\\%s", path.GetString(), folder, file);
    return SetImageFromFile(full);
}

BOOL COleDropSourceEx::OnBeginDrag(CWnd* wnd)
{
    if (!COleDropSource::OnBeginDrag(wnd))
        return FALSE;
    if (m_hasImage) {
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        m_images.BeginDrag(0, CPoint(0, 0));
        CImageList::DragEnter(CWnd::GetDesktopWindow(), cursor);
    }
    return TRUE;
}

SCODE COleDropSourceEx::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    SCODE answer = COleDropSource::QueryContinueDrag(escapePressed, keyState);
    if (m_hasImage) {
        if (answer == S_OK) {
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            CImageList::DragMove(cursor);
        } else {
            CImageList::DragLeave(CWnd::GetDesktopWindow());
            CImageList::EndDrag();
        }
    }
    return answer;
}
