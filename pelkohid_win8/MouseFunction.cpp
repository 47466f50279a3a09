// The mouse function window.
#include "pelkohid_win8/MouseFunction.h"

#include "pelkohid_win8/FindScrollBar.h"
#include "pelkohid_win8/MouseFunctionTables.h"

#include <mshtml.h>

#include <cwchar>
#include <vector>

namespace {

// Another program's window may hang: a send waits at most this long.
const UINT kSendTimeoutMs = 1000;

// {332C4425-26CB-11D0-B483-00C04FD90119}
const IID kIidHtmlDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// {332C4427-26CB-11D0-B483-00C04FD90119}
const IID kIidHtmlWindow2 = {0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};

using ObjectFromLresultFn = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);

std::wstring ClassOf(HWND window)
{
    WCHAR name[256] = {};
    if (window)
        ::GetClassNameW(window, name, ARRAYSIZE(name));
    return name;
}

HWND WindowUnderCursor(POINT* cursor)
{
    ::GetCursorPos(cursor);
    return ::WindowFromPoint(*cursor);
}

LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

INPUT MouseEvent(DWORD flags, DWORD data = 0, LONG dx = 0, LONG dy = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    input.mi.dwExtraInfo = static_cast<ULONG_PTR>(::GetMessageExtraInfo());
    return input;
}

void Send(std::vector<INPUT> events)
{
    ::SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

void SendButtons(DWORD down, DWORD up, DWORD data = 0, int clicks = 1)
{
    std::vector<INPUT> events;
    for (int i = 0; i < clicks; ++i) {
        events.push_back(MouseEvent(down, data));
        events.push_back(MouseEvent(up, data));
    }
    Send(events);
}

// A primary-button click at point, the cursor back where it was afterwards, as one run of input so the
// click lands at point whatever moves the cursor meanwhile.
void ClickPrimaryAt(POINT point, POINT back)
{
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    const BOOL swapped = ::GetSystemMetrics(SM_SWAPBUTTON);
    const DWORD down = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    const DWORD at = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    const LONG x = AbsoluteInputCoordinate(point.x, width), y = AbsoluteInputCoordinate(point.y, height);
    Send({MouseEvent(at | down, 0, x, y), MouseEvent(at | up, 0, x, y),
          MouseEvent(at, 0, AbsoluteInputCoordinate(back.x, width), AbsoluteInputCoordinate(back.y, height))});
}

}  // namespace

MouseWindowClass MouseWindowClassOf(LPCWSTR className)
{
    MouseWindowClass found = {className, 0, FALSE};
    for (const MouseWindowClass& row : kMouseWindowClasses) {
        if (className && wcscmp(row.className, className) == 0)
            found = row;
    }
    return found;
}

MouseWindowKind HandlingOf(int kind)
{
    switch (kind) {
    case 2:
        return MouseWindowKind::kSpreadsheet;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        return MouseWindowKind::kParentHScroll;
    default:
        return MouseWindowKind::kPlain;
    }
}

LONG AbsoluteInputCoordinate(int pixel, int side)
{
    if (side <= 0)
        return 0;
    return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + side - 1) / side);
}

IMPLEMENT_DYNAMIC(CMouseFunction, CWnd)

void CMouseFunction::ClickLeft()
{
    SendButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void CMouseFunction::ClickRight()
{
    SendButtons(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

void CMouseFunction::DoubleClickLeft()
{
    SendButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, 2);
}

void CMouseFunction::ClickMiddle()
{
    SendButtons(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
}

void CMouseFunction::ClickXButton2()
{
    SendButtons(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2);
}

void CMouseFunction::ClickXButton1()
{
    SendButtons(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1);
}

void CMouseFunction::WheelUp()
{
    Send({MouseEvent(MOUSEEVENTF_WHEEL, static_cast<DWORD>(WHEEL_DELTA))});
}

void CMouseFunction::WheelDown()
{
    Send({MouseEvent(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA))});
}

BOOL CMouseFunction::IsOnDesktop(HWND window) const
{
    return HasDesktopAncestor(window);
}

BOOL CMouseFunction::StepTowardBar(HWND bar, MouseWindowClass kind, BOOL left)
{
    switch (HandlingOf(kind.kind)) {
    case MouseWindowKind::kSpreadsheet: {
        RECT rect = {};
        ::GetWindowRect(bar, &rect);
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        ClickPrimaryAt(POINT{left ? rect.left + 5 : rect.right - 5, rect.top + 5}, cursor);
        if (left)
            TRACE(L"Send Mouse_event\n");
        return TRUE;
    }
    case MouseWindowKind::kParentHScroll:
        if (left)
            TRACE(L"Send Mouse_event\n");
        ::PostMessageW(::GetParent(bar), WM_HSCROLL, left ? SB_LINELEFT : SB_LINERIGHT, reinterpret_cast<LPARAM>(bar));
        return TRUE;
    case MouseWindowKind::kPlain:
        if (!kind.browser)
            return FALSE;
        ::PostMessageW(bar, WM_KEYDOWN, left ? VK_LEFT : VK_RIGHT, left ? 0x014B0001 : 0x014D0001);
        ::PostMessageW(bar, WM_KEYUP, left ? VK_LEFT : VK_RIGHT, left ? 0xC14B0001 : 0xC14D0001);
        return TRUE;
    }
    return FALSE;
}

void CMouseFunction::ScrollHorizontal(int steps)
{
    POINT cursor = {};
    HWND window = WindowUnderCursor(&cursor);
    const std::wstring className = ClassOf(window);
    if ((className == L"SysListView32" && IsOnDesktop(window)) || window == ::GetDesktopWindow())
        return;
    const MouseWindowClass kind = MouseWindowClassOf(className.c_str());
    const int repeat = 1;
    CFindScrollBar finder;
    finder.SetPoint(cursor.x, cursor.y);
    HWND bar = finder.FindHorizontalScrollBar(window);
    finder.FindVerticalScrollBar(window);
    if (!bar || steps == 0)
        return;
    const BOOL left = steps > 0;
    const long long count = (left ? static_cast<long long>(steps) : -static_cast<long long>(steps)) * repeat;
    for (long long i = 0; i < count; ++i) {
        if (StepTowardBar(bar, kind, left))
            continue;
        if (className == L"Internet Explorer_Server")
            ScrollBrowserHorizontal(repeat, left);
        else if (left)
            ::PostMessageW(window, WM_HSCROLL, SB_LINELEFT, 0);
        else
            SendWithTimeout(window, WM_HSCROLL, SB_LINERIGHT, 0);  // each step waits for the window
    }
}

void CMouseFunction::ScrollBrowserHorizontal(int n, BOOL left)
{
    POINT cursor = {};
    HWND window = WindowUnderCursor(&cursor);
    const std::wstring className = ClassOf(window);
    TRACE(L"%s\n", className.c_str());
    const HRESULT com = ::CoInitialize(nullptr);
    HMODULE oleacc = ::LoadLibraryW(L"OLEACC.DLL");
    if (oleacc && className == L"Internet Explorer_Server") {
        const UINT getObject = ::RegisterWindowMessageW(L"WM_HTML_GETOBJECT");
        DWORD_PTR reply = 0;
        auto objectFromLresult = reinterpret_cast<ObjectFromLresultFn>(
            reinterpret_cast<void*>(::GetProcAddress(oleacc, "ObjectFromLresult")));
        IHTMLDocument2* document = nullptr;
        if (::SendMessageTimeoutW(window, getObject, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &reply)
            && objectFromLresult
            && SUCCEEDED(objectFromLresult(static_cast<LRESULT>(reply), kIidHtmlDocument2, 0,
                                           reinterpret_cast<void**>(&document)))
            && document) {
            IDispatch* script = nullptr;
            IHTMLWindow2* view = nullptr;
            if (SUCCEEDED(document->get_Script(&script)) && script
                && SUCCEEDED(script->QueryInterface(kIidHtmlWindow2, reinterpret_cast<void**>(&view))) && view) {
                const long dx = static_cast<long>(10LL * n * (left ? -1 : 1));
                if (view->scrollBy(dx, 0) != S_OK) {
                    for (int i = 0; i < n; ++i)
                        SendWithTimeout(window, WM_HSCROLL, left ? SB_LINELEFT : SB_LINERIGHT, 0);
                }
                view->Release();
            }
            if (script)
                script->Release();
            document->Release();
        }
    }
    if (oleacc)
        ::FreeLibrary(oleacc);
    if (SUCCEEDED(com))
        ::CoUninitialize();
}
