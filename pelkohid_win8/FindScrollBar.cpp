// The scroll bar finder.
#include "pelkohid_win8/FindScrollBar.h"

#include <cwchar>

CRect g_rcReference;
HWND g_hFoundScrollBar = nullptr;
HWND g_hLastVisible = nullptr;

namespace {

// Sibling and ancestor walks stop here, whatever a foreign window tree looks like.
const int kMaxWalk = 10000;

bool HasClass(HWND window, LPCWSTR className)
{
    WCHAR name[256] = {};
    return window && ::GetClassNameW(window, name, ARRAYSIZE(name)) && _wcsicmp(name, className) == 0;
}

bool IsScrollBarControl(HWND window)
{
    return HasClass(window, L"ScrollBar") || HasClass(window, L"NUIScrollbar");
}

// An "AVL_AVScrollBar" container's first child, when it is a "ScrollBar" of the mode's direction.
HWND ContainedBar(HWND container, int mode)
{
    HWND bar = ::GetWindow(container, GW_CHILD);
    if (!HasClass(bar, L"ScrollBar"))
        return nullptr;
    const LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
    const bool fits =
        mode == CFindScrollBar::kHorizontal ? (style & (SBS_VERT | SBS_SIZEBOX)) == 0 : (style & SBS_VERT) != 0;
    return fits ? bar : nullptr;
}

}  // namespace

BOOL HasDesktopAncestor(HWND window)
{
    HWND ancestor = window ? ::GetParent(window) : nullptr;
    for (int i = 0; ancestor && i < kMaxWalk; ++i, ancestor = ::GetParent(ancestor)) {
        if (HasClass(ancestor, L"Progman"))
            return TRUE;
    }
    return FALSE;
}

BOOL IsHorizontalBarFor(const RECT& bar, LONG referenceX)
{
    return bar.right - bar.left > bar.bottom - bar.top && referenceX < bar.right;
}

BOOL IsVerticalBarFor(const RECT& bar, LONG referenceY)
{
    return bar.bottom - bar.top > bar.right - bar.left && referenceY > bar.top && referenceY < bar.bottom;
}

BOOL IsBesideReference(const RECT& bar, const RECT& reference)
{
    return bar.left >= reference.left - 25 && bar.right <= reference.right + 25;
}

BOOL CALLBACK EnumScrollBarProc(HWND child, LPARAM finder)
{
    const auto* self = reinterpret_cast<const CFindScrollBar*>(finder);
    RECT bar = {};
    if (IsScrollBarControl(child) && self->HasScrollBar(child, CFindScrollBar::kHorizontal)
        && ::GetWindowRect(child, &bar) && IsBesideReference(bar, g_rcReference)) {
        g_hFoundScrollBar = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK EnumVisibleProc(HWND window, LPARAM)
{
    if (!::IsWindowVisible(window))
        return FALSE;
    g_hLastVisible = window;
    return TRUE;
}

void CFindScrollBar::SetPoint(int x, int y)
{
    m_x = x;
    m_y = y;
}

BOOL CFindScrollBar::IsOnDesktop(HWND window) const
{
    return HasDesktopAncestor(window);
}

BOOL CFindScrollBar::IsUsableWindow(HWND window) const
{
    if (!window || window == ::GetDesktopWindow())
        return FALSE;
    return !(HasClass(window, L"SysListView32") && IsOnDesktop(window));
}

BOOL CFindScrollBar::HasScrollBar(HWND window, int mode) const
{
    if (HasClass(window, L"Internet Explorer_Server"))
        return TRUE;
    if (!IsScrollBarControl(window)) {
        const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        return (style & (mode == kHorizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
    }
    RECT bar = {};
    if (!::GetWindowRect(window, &bar))
        return FALSE;
    return mode == kHorizontal ? IsHorizontalBarFor(bar, m_x) : IsVerticalBarFor(bar, m_y);
}

HWND CFindScrollBar::FindChildScrollBar(HWND window, int mode) const
{
    HWND first = window ? ::GetWindow(window, GW_CHILD) : nullptr;
    if (!first)
        return nullptr;
    return HasScrollBar(first, mode) ? first : FindSiblingScrollBar(first, mode);
}

HWND CFindScrollBar::SiblingBar(HWND sibling, int mode, BOOL preceding) const
{
    if (HasClass(sibling, L"AVL_AVScrollBar")) {
        if (HWND bar = ContainedBar(sibling, mode))
            return bar;
    }
    if (IsScrollBarControl(sibling) && HasScrollBar(sibling, mode))
        return sibling;
    if (preceding && (HasClass(sibling, L"AfxWnd70") || HasClass(sibling, L"AfxWnd42")))
        return FindChildScrollBar(sibling, mode);
    return nullptr;
}

HWND CFindScrollBar::FindSiblingScrollBar(HWND window, int mode) const
{
    if (!window)
        return nullptr;
    HWND sibling = ::GetWindow(window, GW_HWNDNEXT);
    for (int i = 0; sibling && i < kMaxWalk; ++i, sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
        if (HWND bar = SiblingBar(sibling, mode, FALSE))
            return bar;
    }
    sibling = ::GetWindow(window, GW_HWNDPREV);
    for (int i = 0; sibling && i < kMaxWalk; ++i, sibling = ::GetWindow(sibling, GW_HWNDPREV)) {
        if (HWND bar = SiblingBar(sibling, mode, TRUE))
            return bar;
    }
    return nullptr;
}

HWND CFindScrollBar::FindOwnOrNearScrollBar(HWND window, int mode, HWND* target) const
{
    POINT point = {m_x, m_y};
    ::ScreenToClient(window, &point);
    HWND under = ::ChildWindowFromPoint(window, point);
    *target = under ? under : window;
    HWND result = HasScrollBar(*target, mode) ? *target : nullptr;
    if (HasClass(*target, L"MozillaWindowClass"))
        result = ::GetParent(*target);
    if (mode == kHorizontal && HasClass(*target, L"DirectUIHWND")) {
        HWND first = ::GetWindow(*target, GW_CHILD);
        HWND second = first ? ::GetWindow(first, GW_HWNDNEXT) : nullptr;
        if (!result)
            result = FindChildScrollBar(first, mode);
        if (!result)
            result = FindChildScrollBar(second, mode);
    }
    if (!result && !HasClass(*target, L"ScrollBar")) {
        result = FindChildScrollBar(*target, mode);
        if (!result)
            result = FindSiblingScrollBar(*target, mode);
    }
    return result;
}

HWND CFindScrollBar::FindHorizontalScrollBar(HWND window)
{
    if (!IsUsableWindow(window))
        return nullptr;
    HWND target = nullptr;
    HWND result = FindOwnOrNearScrollBar(window, kHorizontal, &target);
    if (result || !(HasClass(target, L"paneClassDC") || HasClass(target, L"VISIOG")))
        return result;
    // Document views: the bar is a control among the parent's children, beside the view.
    HWND parent = ::GetParent(target);
    WCHAR parentClass[256] = {};
    ::GetClassNameW(parent, parentClass, ARRAYSIZE(parentClass));
    TRACE(L"\n-=paraent classname:= %s=-\n", parentClass);
    g_hFoundScrollBar = nullptr;
    ::GetWindowRect(target, &g_rcReference);
    if (!::EnumChildWindows(parent, EnumScrollBarProc, reinterpret_cast<LPARAM>(this)))
        TRACE(L"\n-=EnumChildWindows error:= %x=-\n", static_cast<unsigned>(::GetLastError()));
    return g_hFoundScrollBar;
}

HWND CFindScrollBar::FindVerticalScrollBar(HWND window)
{
    TRACE(L"Source Wnd=%x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)));
    HWND result = nullptr;
    if (IsUsableWindow(window)) {
        HWND target = nullptr;
        result = FindOwnOrNearScrollBar(window, kVertical, &target);
    }
    if (result)
        TRACE(L"-=Vertical Scroll bar found = %x=-", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(result)));
    else
        TRACE(L"-=Vertical Scroll bar NOT found=-");
    return result;
}
