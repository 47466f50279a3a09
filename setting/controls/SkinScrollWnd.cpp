// The skinned scroll-bar frame: hooking, the control's and the limit window's procedures, unhooking.
#include "setting/controls/SkinScrollWnd.h"

namespace {

const WCHAR kFrameClass[] = L"SkinScrollBarFrame";
constexpr UINT_PTR kSyncTimer = 100;
constexpr int kHorizontalSteps = 143;  // control steps per step of the horizontal bar

CSkinScrollWnd* FrameOf(HWND wnd)
{
    return reinterpret_cast<CSkinScrollWnd*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

bool DiffersFrom(const SCROLLINFO& control, const SCROLLINFO& bar)
{
    return control.nMax != bar.nMax || control.nMin != bar.nMin || control.nPos != bar.nPos
        || control.nPage != bar.nPage;
}

// Sets the control's scroll state of one direction into its skinned bar when they differ.
void Sync(HWND control, int direction, CSkinScrollBar& bar, bool enable)
{
    SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(control, direction, &info))
        return;
    if (!DiffersFrom(info, bar.Info()))
        return;
    bar.SetScrollInfo(&info, TRUE);
    if (enable)
        bar.EnableWindow(info.nMax >= static_cast<int>(info.nPage));
}

void PlaceBar(CSkinScrollBar& bar, bool shown, const RECT& place)
{
    if (shown) {
        bar.MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
        bar.ShowWindow(SW_SHOW);
    } else {
        bar.ShowWindow(SW_HIDE);
    }
}

LPCWSTR FrameClass()
{
    WNDCLASSW existing = {};
    HINSTANCE instance = AfxGetInstanceHandle();
    if (!::GetClassInfoW(instance, kFrameClass, &existing)) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = instance;
        wc.lpszClassName = kFrameClass;
        ::RegisterClassW(&wc);
    }
    return kFrameClass;
}

}  // namespace

LRESULT CALLBACK SkinScrollControlProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK SkinScrollLimitProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSkinScrollWnd* frame = FrameOf(wnd);
    if (!frame)
        return ::DefWindowProcW(wnd, message, wParam, lParam);
    if (message > WM_USER)
        if (HWND parent = ::GetParent(frame->m_hWnd))
            ::PostMessageW(parent, message, wParam, lParam);
    return ::CallWindowProcW(frame->m_limitProc, wnd, message, wParam, lParam);
}

LRESULT CALLBACK SkinScrollControlProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSkinScrollWnd* frame = FrameOf(wnd);
    if (!frame)
        return ::DefWindowProcW(wnd, message, wParam, lParam);
    WNDPROC previous = frame->m_controlProc;
    switch (message) {
    case WM_SHOWWINDOW:
        frame->ShowWindow(wParam == 1 ? SW_SHOWNORMAL : SW_HIDE);
        frame->m_limit.UpdateWindow();
        break;
    case WM_DESTROY:
        // The owner normally unhooks first. A frame already coming down (its parent went) is not destroyed
        // again: the control only takes its own procedure back.
        if (frame->m_dying) {
            ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            ::SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
            frame->m_control = nullptr;
        } else if (!frame->m_unhooking) {
            UnhookSkinScroll(wnd);
        }
        return ::CallWindowProcW(previous, wnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
        // Moves the frame makes itself are not moves of the control's place.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!frame->m_forwarding && !(pos->flags & SWP_NOMOVE)) {
            frame->m_forwarding = 1;
            frame->MoveWindow(pos->x, pos->y, pos->cx, pos->cy, TRUE);
            RECT client;
            ::GetClientRect(wnd, &client);
            frame->m_limit.MoveWindow(&client, TRUE);
            ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            frame->Invalidate();
            frame->m_forwarding = 0;
        }
        break;
    }
    default:
        break;
    }
    LRESULT result = ::CallWindowProcW(previous, wnd, message, wParam, lParam);
    frame = FrameOf(wnd);
    if (!frame || frame->m_forwarding)
        return result;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_EXSTYLE));
    if (message == WM_ERASEBKGND) {
        if (style & WS_VSCROLL)
            Sync(wnd, SB_VERT, frame->m_vertical, true);
        if (style & WS_HSCROLL)
            Sync(wnd, SB_HORZ, frame->m_horizontal, true);
    } else if (message == WM_NCCALCSIZE && wParam) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        const SkinScrollFrameLayout layout =
            LayOutSkinScrollFrame(params->rgrc[0], (style & WS_VSCROLL) != 0, (style & WS_HSCROLL) != 0,
                                  (exStyle & WS_EX_LEFTSCROLLBAR) != 0, frame->m_w, ::GetSystemMetrics(SM_CXHSCROLL));
        params->rgrc[0] = layout.client;
        PlaceBar(frame->m_vertical, layout.vertical, layout.verticalBar);
        PlaceBar(frame->m_horizontal, layout.horizontal, layout.horizontalBar);
        frame->m_corner = layout.corner;
        frame->PostMessage(WM_USER_SKINSCROLL_LAYOUT, (style & WS_VSCROLL) != 0, (exStyle & WS_EX_LEFTSCROLLBAR) != 0);
    }
    return result;
}

BEGIN_MESSAGE_MAP(CSkinScrollWnd, CWnd)
ON_MESSAGE(WM_USER_SKINSCROLL_LAYOUT, OnLayout)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CSkinScrollWnd::HookControl(HWND control, HBITMAP skin)
{
    m_skin = skin;
    m_control = control;
    BITMAP info = {};
    if (skin)
        ::GetObjectW(skin, sizeof(info), &info);
    m_w = info.bmWidth / 9;
    HWND parent = ::GetParent(control);
    RECT frameRect;
    ::GetWindowRect(control, &frameRect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&frameRect), 2);
    RECT inner = {0, 0, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top};
    const DWORD controlStyle = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    const DWORD controlExStyle = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_EXSTYLE));
    DWORD style = WS_CHILD | 0x100 | (controlStyle & WS_VISIBLE);
    DWORD exStyle = controlExStyle & WS_EX_TOOLWINDOW;
    if (controlStyle & WS_BORDER) {
        ::SetWindowLongPtrW(control, GWL_STYLE, controlStyle & ~WS_BORDER);
        style |= WS_BORDER;
        inner.right -= 2 * ::GetSystemMetrics(SM_CXBORDER);
        inner.bottom -= 2 * ::GetSystemMetrics(SM_CXBORDER);
    }
    if (controlExStyle & WS_EX_CLIENTEDGE) {
        ::SetWindowLongPtrW(control, GWL_EXSTYLE, ::GetWindowLongPtrW(control, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
        exStyle |= WS_EX_CLIENTEDGE;
        inner.right -= 2 * ::GetSystemMetrics(SM_CXEDGE);
        inner.bottom -= 2 * ::GetSystemMetrics(SM_CXEDGE);
    }
    const int id = ::GetDlgCtrlID(control);
    CreateEx(exStyle, FrameClass(), L"SkinScrollBarFrame", style, frameRect.left, frameRect.top,
             frameRect.right - frameRect.left, frameRect.bottom - frameRect.top, parent,
             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    m_limit.CreateEx(0, FrameClass(), L"LIMIT", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                     reinterpret_cast<HMENU>(200));
    m_horizontal.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 0, 0), this, 100);
    m_vertical.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, 101);
    m_horizontal.SetSkinBitmap(skin);
    m_vertical.SetSkinBitmap(skin);
    ::SetParent(control, m_limit.m_hWnd);
    ::SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::MoveWindow(control, inner.left, inner.top, inner.right, inner.bottom, TRUE);
    m_limit.MoveWindow(&inner, TRUE);
    m_controlProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SkinScrollControlProc)));
    m_limitProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_limit.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SkinScrollLimitProc)));
    ::SetWindowLongPtrW(m_limit.m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The control lays out its bars again with the hooked procedure in place.
    ::SetWindowPos(control, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SetTimer(kSyncTimer, 500);
    return TRUE;
}

BOOL UnhookSkinScroll(HWND control)
{
    CSkinScrollWnd* frame = control ? FrameOf(control) : nullptr;
    if (!frame || frame->m_control != control)
        return TRUE;
    frame->m_unhooking = 1;
    HWND parent = ::GetParent(frame->m_hWnd);
    RECT rect;
    frame->GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame->m_controlProc));
    ::SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    ::SetParent(control, parent);
    ::SetWindowLongPtrW(frame->m_limit.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame->m_limitProc));
    ::SetWindowLongPtrW(frame->m_limit.m_hWnd, GWLP_USERDATA, 0);
    ::MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    frame->KillTimer(kSyncTimer);
    frame->DestroyWindow();
    delete frame;
    return TRUE;
}

void CSkinScrollWnd::OnDestroy()
{
    if (!m_unhooking)
        m_dying = 1;
    KillTimer(kSyncTimer);
    Default();
}

void CSkinScrollWnd::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    if (m_dying)
        delete this;
}

void UnregisterSkinScrollFrameClass()
{
    ::UnregisterClassW(kFrameClass, AfxGetInstanceHandle());
}

LRESULT CSkinScrollWnd::OnLayout(WPARAM, LPARAM)
{
    m_forwarding = 1;
    RECT limit;
    GetClientRect(&limit);
    if (m_horizontal.IsWindowVisible())
        limit.bottom -= m_w;
    int x = 0;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_control, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_control, GWL_EXSTYLE));
    if (style & WS_VSCROLL) {
        if (exStyle & WS_EX_LEFTSCROLLBAR) {
            limit.left += m_w;
            x = -m_w;
        } else {
            limit.right -= m_w;
        }
    }
    m_limit.MoveWindow(&limit, TRUE);
    ::SetWindowPos(m_control, nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_forwarding = 0;
    return 0;
}

void CSkinScrollWnd::OnSize(UINT, int width, int height)
{
    Default();
    if (width && height)
        if (HWND child = ::GetWindow(m_limit.m_hWnd, GW_CHILD))
            ::MoveWindow(child, 0, 0, width, height, TRUE);
}

void CSkinScrollWnd::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    m_forwarding = 1;
    ::SendMessageW(m_control, WM_VSCROLL, MAKEWPARAM(code, position), 0);
    m_forwarding = 0;
    if (code != SB_THUMBTRACK) {
        SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        if (::GetScrollInfo(m_control, SB_VERT, &info))
            m_vertical.SetScrollInfo(&info, TRUE);
    }
}

void CSkinScrollWnd::OnHScroll(UINT code, UINT position, CScrollBar*)
{
    m_forwarding = 1;
    for (int i = 0; i < kHorizontalSteps; ++i)
        ::SendMessageW(m_control, WM_HSCROLL, MAKEWPARAM(code, position), 0);
    m_forwarding = 0;
}

void CSkinScrollWnd::OnTimer(UINT_PTR)
{
    if (m_vertical.IsWindowVisible() && !m_vertical.IsDragging())
        Sync(m_control, SB_VERT, m_vertical, false);
    if (m_horizontal.IsWindowVisible() && !m_horizontal.IsDragging())
        Sync(m_control, SB_HORZ, m_horizontal, false);
}

void CSkinScrollWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!m_corner || !m_skin)
        return;
    RECT client;
    GetClientRect(&client);
    HDC skin = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(skin, m_skin);
    if (m_corner == 1)
        ::BitBlt(dc, 0, client.bottom - m_w, m_w, m_w, skin, 8 * m_w, m_w, SRCCOPY);
    else
        ::BitBlt(dc, client.right - m_w, client.bottom - m_w, m_w, m_w, skin, 8 * m_w, 0, SRCCOPY);
    ::SelectObject(skin, old);
    ::DeleteDC(skin);
}
