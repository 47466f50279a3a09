// The skinned scroll bar: painting from the skin, the scroll-info messages, mouse, repeat and thumb drag.
#include "setting/controls/SkinScrollBar.h"

namespace {

constexpr UINT_PTR kFirstRepeatTimer = 200;  // 500 ms until the first repeat
constexpr UINT_PTR kRepeatTimer = 100;       // then every 100 ms
constexpr int kThumbEnd = 6;                 // pixels at each end of the thumb that are not tiled

// The skin bitmap selected into a memory DC for the lifetime of the object.
class SkinDC
{
public:
    SkinDC(HDC like, HBITMAP skin) : m_dc(::CreateCompatibleDC(like)), m_old(::SelectObject(m_dc, skin)) {}
    ~SkinDC()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteDC(m_dc);
    }
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinScrollBar, CScrollBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(SBM_SETSCROLLINFO, OnSetScrollInfo)
ON_MESSAGE(SBM_GETSCROLLINFO, OnGetScrollInfo)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
END_MESSAGE_MAP()

CSkinScrollBar::CSkinScrollBar()
{
    m_info = {};
    m_info.cbSize = sizeof(m_info);
    m_info.nTrackPos = -1;
}

SkinScrollState CSkinScrollBar::State() const
{
    return SkinScrollState{m_length, m_w, m_info.nMin, m_info.nMax, m_info.nPage, m_info.nPos, m_info.nTrackPos};
}

void CSkinScrollBar::SetSkinBitmap(HBITMAP bitmap)
{
    m_skin = bitmap;
    BITMAP info = {};
    if (bitmap)
        ::GetObjectW(bitmap, sizeof(info), &info);
    m_w = info.bmWidth / 9;
    m_h = info.bmHeight / 3;
    if (!m_hWnd)
        return;
    RECT rect;
    GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
    if (IsVertical())
        MoveWindow(rect.left, rect.top, m_w, Height(rect), TRUE);
    else
        MoveWindow(rect.left, rect.top, Width(rect), m_w, TRUE);
}

int CSkinScrollBar::HitTest(CPoint point) const
{
    return SkinScrollHitTest(State(), IsVertical() ? point.y : point.x);
}

RECT CSkinScrollBar::GetPartRect(int part) const
{
    int start = 0, end = 0;
    SkinScrollPartRange(State(), part, &start, &end);
    return IsVertical() ? RECT{0, start, m_w, end} : RECT{start, 0, end, m_w};
}

RECT CSkinScrollBar::GetPartImageRect(int part, int state) const
{
    return SkinScrollCell(part, state, !IsVertical(), m_w, m_h);
}

void CSkinScrollBar::TileBlt(HDC dc, const RECT& destination, const RECT& source)
{
    const int sw = Width(source), sh = Height(source);
    if (sw <= 0 || sh <= 0 || !m_skin)
        return;
    SkinDC skin(dc, m_skin);
    for (int y = destination.top; y < destination.bottom; y += sh)
        for (int x = destination.left; x < destination.right; x += sw)
            ::BitBlt(dc, x, y, std::min(sw, static_cast<int>(destination.right - x)),
                     std::min(sh, static_cast<int>(destination.bottom - y)), skin, source.left, source.top, SRCCOPY);
}

void CSkinScrollBar::DrawThumb(HDC dc, const RECT& source, const RECT& destination)
{
    if (IsRectEmpty(&destination) || !m_skin)
        return;
    SkinDC skin(dc, m_skin);
    if (IsVertical()) {
        ::BitBlt(dc, destination.left, destination.top, Width(destination), kThumbEnd, skin, source.left, source.top,
                 SRCCOPY);
        ::BitBlt(dc, destination.left, destination.bottom - kThumbEnd, Width(destination), kThumbEnd, skin, source.left,
                 source.bottom - kThumbEnd, SRCCOPY);
        TileBlt(dc,
                RECT{destination.left, destination.top + kThumbEnd, destination.right, destination.bottom - kThumbEnd},
                RECT{source.left, source.top + kThumbEnd, source.right, source.bottom - kThumbEnd});
    } else {
        ::BitBlt(dc, destination.left, destination.top, kThumbEnd, Height(destination), skin, source.left, source.top,
                 SRCCOPY);
        ::BitBlt(dc, destination.right - kThumbEnd, destination.top, kThumbEnd, Height(destination), skin,
                 source.right - kThumbEnd, source.top, SRCCOPY);
        TileBlt(dc,
                RECT{destination.left + kThumbEnd, destination.top, destination.right - kThumbEnd, destination.bottom},
                RECT{source.left + kThumbEnd, source.top, source.right - kThumbEnd, source.bottom});
    }
}

void CSkinScrollBar::DrawArrow(int part, int state)
{
    if (!m_skin)
        return;
    RECT cell = GetPartImageRect(part, state), place = GetPartRect(part);
    HDC dc = ::GetDC(m_hWnd);
    {
        SkinDC skin(dc, m_skin);
        ::BitBlt(dc, place.left, place.top, m_w, m_w, skin, cell.left, cell.top, SRCCOPY);
    }
    ::ReleaseDC(m_hWnd, dc);
}

void CSkinScrollBar::DrawTrackAndThumb(HDC dc, int thumbRow)
{
    TileBlt(dc, GetPartRect(PART_PAGE_UP), GetPartImageRect(PART_PAGE_UP, 0));
    DrawThumb(dc, GetPartImageRect(PART_THUMB, thumbRow), GetPartRect(PART_THUMB));
    TileBlt(dc, GetPartRect(PART_PAGE_DOWN), GetPartImageRect(PART_PAGE_DOWN, 0));
}

void CSkinScrollBar::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_skin) {
        SkinDC skin(dc, m_skin);
        for (int part : {PART_LINE_UP, PART_LINE_DOWN}) {
            RECT cell = GetPartImageRect(part, 0), place = GetPartRect(part);
            if (Width(place) == m_w && Height(place) == m_w)
                ::BitBlt(dc, place.left, place.top, m_w, m_w, skin, cell.left, cell.top, SRCCOPY);
            else
                ::StretchBlt(dc, place.left, place.top, Width(place), Height(place), skin, cell.left, cell.top, m_w,
                             m_w, SRCCOPY);
        }
        // The track and thumb from the top w x w squares of their cells.
        RECT track = GetPartImageRect(PART_PAGE_UP, 0), thumb = GetPartImageRect(PART_THUMB, 0);
        track.bottom = track.top + m_w;
        DrawThumb(dc, thumb, GetPartRect(PART_THUMB));
        TileBlt(dc, GetPartRect(PART_PAGE_UP), track);
        TileBlt(dc, GetPartRect(PART_PAGE_DOWN), track);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CSkinScrollBar::Notify(int code, int position)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
                       reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinScrollBar::OnButtonDown(CPoint point)
{
    SetCapture();
    int part = HitTest(point);
    if (part == PART_THUMB) {
        m_dragging = 1;
        m_dragStart = point;
        m_dragStartPos = m_info.nTrackPos = m_info.nPos;
        return;
    }
    m_pressedPart = part;
    m_paused = 0;
    if (part == PART_NONE)
        return;
    if (IsVertical()) {
        Notify(part);
        SetTimer(kFirstRepeatTimer, 500);
        if (part == PART_LINE_UP || part == PART_LINE_DOWN)
            DrawArrow(part, 2);
    } else if (part == PART_LINE_UP || part == PART_LINE_DOWN) {
        Notify(part);
    }
}

void CSkinScrollBar::OnRepeat()
{
    if (m_paused)
        return;
    // A line button repeats until its end of the range, a page area until the thumb is under the cursor.
    bool done = false;
    switch (m_pressedPart) {
    case PART_LINE_UP:
        done = m_info.nPos == m_info.nMin;
        break;
    case PART_LINE_DOWN:
        done = m_info.nPos == m_info.nMax;
        break;
    case PART_PAGE_UP:
    case PART_PAGE_DOWN: {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        RECT thumb = GetPartRect(PART_THUMB);
        done = ::PtInRect(&thumb, cursor) != FALSE;
        break;
    }
    default:
        return;
    }
    if (done)
        KillTimer(kRepeatTimer);
    else
        Notify(m_pressedPart);
}

void CSkinScrollBar::OnMove(CPoint point, bool fromLeave)
{
    if (!fromLeave && !m_leaveTracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 1};
        m_leaveTracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    if (m_dragging) {
        const int offset = IsVertical() ? point.y - m_dragStart.y : point.x - m_dragStart.x;
        SkinScrollState state = State();
        int position = SkinScrollDragPosition(state, m_dragStartPos, offset);
        if (position != m_info.nTrackPos) {
            HDC dc = ::GetDC(m_hWnd);
            RECT old = GetPartRect(PART_THUMB);
            m_info.nTrackPos = position;
            RECT now = GetPartRect(PART_THUMB);
            // The strip the old thumb covered and the new one does not, then the thumb at its new place.
            RECT strip = old;
            if (IsVertical()) {
                if (now.top > old.top)
                    strip.bottom = std::min(now.top, old.bottom);
                else
                    strip.top = std::max(now.bottom, old.top);
            } else {
                if (now.left > old.left)
                    strip.right = std::min(now.left, old.right);
                else
                    strip.left = std::max(now.right, old.left);
            }
            TileBlt(dc, strip, GetPartImageRect(PART_PAGE_UP, 0));
            DrawThumb(dc, GetPartImageRect(PART_THUMB, 1), now);
            ::ReleaseDC(m_hWnd, dc);
            Notify(SB_THUMBTRACK, position);
        }
    } else if (m_pressedPart != PART_NONE) {
        RECT pressed = GetPartRect(m_pressedPart);
        m_paused = ::PtInRect(&pressed, point) ? 0 : 1;
        if (m_pressedPart == PART_LINE_UP || m_pressedPart == PART_LINE_DOWN)
            DrawArrow(m_pressedPart, m_paused ? 0 : 2);
    } else {
        int part = fromLeave ? PART_NONE : HitTest(point);
        if (part != m_hotPart) {
            HDC dc = ::GetDC(m_hWnd);
            if (m_hotPart == PART_THUMB)
                DrawThumb(dc, GetPartImageRect(PART_THUMB, 0), GetPartRect(PART_THUMB));
            else if (m_hotPart == PART_LINE_UP || m_hotPart == PART_LINE_DOWN)
                DrawArrow(m_hotPart, 0);
            if (part == PART_THUMB)
                DrawThumb(dc, GetPartImageRect(PART_THUMB, 1), GetPartRect(PART_THUMB));
            else if (part == PART_LINE_UP || part == PART_LINE_DOWN)
                DrawArrow(part, 1);
            ::ReleaseDC(m_hWnd, dc);
            m_hotPart = part;
        }
    }
}

void CSkinScrollBar::OnButtonUp()
{
    ::ReleaseCapture();
    if (m_dragging) {
        m_dragging = 0;
        Notify(SB_THUMBPOSITION, m_info.nTrackPos);
        if (m_info.nTrackPos != m_info.nPos) {
            HDC dc = ::GetDC(m_hWnd);
            RECT track = GetPartImageRect(PART_PAGE_UP, 0);
            track.bottom = track.top + m_w;
            TileBlt(dc, GetPartRect(PART_THUMB), track);
            ::ReleaseDC(m_hWnd, dc);
        }
        m_info.nTrackPos = -1;
        return;
    }
    if (m_repeating) {
        KillTimer(kRepeatTimer);
        m_repeating = 0;
    } else {
        KillTimer(kFirstRepeatTimer);
    }
    if (m_pressedPart == PART_LINE_UP || m_pressedPart == PART_LINE_DOWN)
        DrawArrow(m_pressedPart, 0);
    m_pressedPart = PART_NONE;
}

void CSkinScrollBar::OnPaint()
{
    Paint();
}

LRESULT CSkinScrollBar::OnSetScrollInfo(WPARAM redraw, LPARAM lParam)
{
    auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
    if (!info)
        return 0;
    if (info->fMask & SIF_PAGE)
        m_info.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        m_info.nPos = info->nPos;
    if (info->fMask & SIF_RANGE) {
        m_info.nMin = info->nMin;
        m_info.nMax = info->nMax;
    }
    if (redraw && m_skin) {
        HDC dc = ::GetDC(m_hWnd);
        DrawTrackAndThumb(dc, 0);
        ::ReleaseDC(m_hWnd, dc);
    }
    return 1;
}

LRESULT CSkinScrollBar::OnGetScrollInfo(WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
    if (!info)
        return 0;
    if (info->fMask & SIF_PAGE)
        info->nPage = m_info.nPage;
    if (info->fMask & SIF_POS)
        info->nPos = m_info.nPos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = m_info.nTrackPos;
    if (info->fMask & SIF_RANGE) {
        info->nMin = m_info.nMin;
        info->nMax = m_info.nMax;
    }
    return 1;
}

void CSkinScrollBar::OnLButtonDown(UINT, CPoint point)
{
    OnButtonDown(point);
}

LRESULT CSkinScrollBar::OnLButtonDblClk(WPARAM, LPARAM)
{
    return 1;
}

void CSkinScrollBar::OnTimer(UINT_PTR id)
{
    if (id == kFirstRepeatTimer) {
        m_repeating = 1;
        KillTimer(kFirstRepeatTimer);
        SetTimer(kRepeatTimer, 100);
        OnRepeat();
    } else if (id == kRepeatTimer) {
        OnRepeat();
    }
}

void CSkinScrollBar::OnMouseMove(UINT, CPoint point)
{
    OnMove(point, false);
}

void CSkinScrollBar::OnMouseLeave()
{
    m_leaveTracking = 0;
    OnMove(CPoint(-1, -1), true);
}

void CSkinScrollBar::OnLButtonUp(UINT, CPoint)
{
    OnButtonUp();
}

void CSkinScrollBar::OnSize(UINT, int width, int height)
{
    Default();
    m_length = IsVertical() ? height : width;
}
