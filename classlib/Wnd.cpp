// CWnd: the window map, the creation hook, subclassing and message dispatch with reflection.
#include "classlib/Wnd.h"

#include "classlib/Dc.h"
#include "classlib/Gdi.h"
#include "classlib/ModuleState.h"
#include "classlib/WinApp.h"

#include <shellapi.h>

#include <set>
#include <string>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// The message the innermost window procedure of this module is handling on this thread (for Default()).
thread_local MSG t_lastMessage = {};
// The creation hook: the object waiting for the next window created on this thread.
thread_local CWnd* t_windowInit = nullptr;
thread_local HHOOK t_cbtHook = nullptr;
thread_local int t_cbtHookUsers = 0;
thread_local int t_windowProcedureDepth = 0;

// Windows whose object let go while an outside procedure sat above ours: where their messages still go.
std::unordered_map<HWND, WNDPROC>& OrphanProcedures()
{
    static std::unordered_map<HWND, WNDPROC> orphans;
    return orphans;
}

class SharedLock
{
public:
    explicit SharedLock(AFX_MODULE_STATE* state) : m_lock(&state->m_lock) { AcquireSRWLockShared(m_lock); }
    ~SharedLock() { ReleaseSRWLockShared(m_lock); }

private:
    SRWLOCK* m_lock;
};

class ExclusiveLock
{
public:
    explicit ExclusiveLock(AFX_MODULE_STATE* state) : m_lock(&state->m_lock) { AcquireSRWLockExclusive(m_lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(m_lock); }

private:
    SRWLOCK* m_lock;
};

bool IsCtlColorMessage(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

WNDPROC CurrentProcedure(HWND hWnd)
{
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
}

}  // namespace

// ---- window map ----

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    SharedLock lock(state);
    auto it = state->m_permanentWindows.find(hWnd);
    return it == state->m_permanentWindows.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hWnd))
        return wnd;
    if (CWnd* wnd = AfxLookupTemporaryWindow(hWnd))
        return wnd;
    CWnd* wrapper = new CWnd;
    wrapper->m_hWnd = hWnd;
    AfxAddTemporaryWindow(hWnd, wrapper);
    return wrapper;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || m_hWnd)
        return FALSE;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    ExclusiveLock lock(state);
    if (!state->m_permanentWindows.emplace(hWnd, this).second)
        return FALSE;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd) {
        AFX_MODULE_STATE* state = AfxGetModuleState();
        ExclusiveLock lock(state);
        auto it = state->m_permanentWindows.find(hWnd);
        if (it != state->m_permanentWindows.end() && it->second == this)
            state->m_permanentWindows.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

CWnd::~CWnd()
{
    if (!m_hWnd || FromHandlePermanent(m_hWnd) != this)
        return;
    // A window we route is destroyed with its object; one that was only attached is left to its owner.
    if (m_pfnSuper || CurrentProcedure(m_hWnd) == AfxWndProc)
        ::DestroyWindow(m_hWnd);
    if (m_hWnd)
        UnsubclassWindow();
}

// ---- subclassing and creation ----

void CWnd::AttachForSubclass(HWND hWnd)
{
    PreSubclassWindow();
    WNDPROC previous =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (previous != AfxWndProc)
        m_pfnSuper = previous;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    AttachForSubclass(hWnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = ::GetDlgItem(HandleOf(parent), static_cast<int>(id));
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper) {
        if (CurrentProcedure(m_hWnd) == AfxWndProc) {
            ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        } else {
            // Someone subclassed the window after us and will keep calling AfxWndProc.
            AFX_MODULE_STATE* state = AfxGetModuleState();
            ExclusiveLock lock(state);
            OrphanProcedures()[m_hWnd] = m_pfnSuper;
        }
    }
    m_pfnSuper = nullptr;
    return Detach();
}

LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_windowInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        WCHAR className[16] = {};
        ::GetClassNameW(hWnd, className, 16);
        // The system may make its input-method window first; it is not ours.
        if (lstrcmpiW(className, L"IME") != 0) {
            CWnd* wnd = t_windowInit;
            t_windowInit = nullptr;
            if (wnd->Attach(hWnd))
                wnd->AttachForSubclass(hWnd);
        }
    }
    return ::CallNextHookEx(t_cbtHook, code, wParam, lParam);
}

void AfxHookWindowCreate(CWnd* wnd)
{
    if (t_cbtHookUsers++ == 0)
        t_cbtHook = ::SetWindowsHookExW(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    t_windowInit = wnd;
}

BOOL AfxUnhookWindowCreate()
{
    BOOL attached = t_windowInit == nullptr;
    t_windowInit = nullptr;
    if (--t_cbtHookUsers == 0 && t_cbtHook) {
        ::UnhookWindowsHookEx(t_cbtHook);
        t_cbtHook = nullptr;
    }
    return attached;
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::set<std::wstring> names;
    HINSTANCE instance = AfxGetInstanceHandle();
    WCHAR name[96];
    wsprintfW(name, L"Classlib:%p:%x:%p:%p:%p", instance, classStyle, cursor, background, icon);
    WNDCLASSW wc = {};
    if (!::GetClassInfoW(instance, name, &wc)) {
        wc.style = classStyle;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        if (!::RegisterClassW(&wc))
            return nullptr;
    }
    return names.insert(name).first->c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return cs.lpszClass != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTW cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, HandleOf(parent), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                    param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hWnd = m_hWnd;
    bool permanent = FromHandlePermanent(hWnd) == this;
    BOOL destroyed = ::DestroyWindow(hWnd);
    // A window that was only attached gets no WM_NCDESTROY through us: let it go here.
    if (permanent && m_hWnd == hWnd)
        Detach();
    return destroyed;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// ---- dispatch ----

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* wnd = CWnd::FromHandlePermanent(hWnd))
        return AfxCallWndProc(wnd, hWnd, message, wParam, lParam);
    WNDPROC orphan = nullptr;
    {
        AFX_MODULE_STATE* state = AfxGetModuleState();
        SharedLock lock(state);
        auto it = OrphanProcedures().find(hWnd);
        if (it != OrphanProcedures().end())
            orphan = it->second;
    }
    if (message == WM_NCDESTROY && orphan) {
        AFX_MODULE_STATE* state = AfxGetModuleState();
        ExclusiveLock lock(state);
        OrphanProcedures().erase(hWnd);
    }
    return orphan ? ::CallWindowProcW(orphan, hWnd, message, wParam, lParam)
                  : ::DefWindowProcW(hWnd, message, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG saved = t_lastMessage;
    t_lastMessage.hwnd = hWnd;
    t_lastMessage.message = message;
    t_lastMessage.wParam = wParam;
    t_lastMessage.lParam = lParam;
    LRESULT result = 0;
    ++t_windowProcedureDepth;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        AfxTrace(L"classlib: exception in the handler of message 0x%04X\n", message);
    }
    --t_windowProcedureDepth;
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == wnd) {
        // A program ends its message loop when its main window goes (a DLL's windows never end the host's).
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == wnd) {
            app->m_pMainWnd = nullptr;
            if (AfxGetInstanceHandle() == ::GetModuleHandleW(nullptr))
                ::PostQuitMessage(0);
        }
        wnd->UnsubclassWindow();
        wnd->PostNcDestroy();
    }
    t_lastMessage = saved;
    return result;
}

int AfxWindowProcedureDepth()
{
    return t_windowProcedureDepth;
}

const MSG* CWnd::GetCurrentMessage()
{
    return &t_lastMessage;
}

UINT CWnd::CtlColorOfLastMessage()
{
    UINT message = t_lastMessage.message;
    return IsCtlColorMessage(message) ? message - WM_CTLCOLORMSGBOX : CTLCOLOR_MSGBOX;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(t_lastMessage.message, t_lastMessage.wParam, t_lastMessage.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT notifyResult = 0;
        if (!lParam || !OnNotify(wParam, lParam, &notifyResult))
            return FALSE;
        *result = notifyResult;
        return TRUE;
    }
    if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(afxMessage, message, 0, 0)) {
        *result = entry->pfn(this, wParam, lParam);
        return TRUE;
    }
    return ReflectOwnerMessage(message, wParam, lParam, result);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control) {
        LRESULT ignored = 0;
        if (control != m_hWnd && ReflectChildNotify(control, WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    } else {
        code = 0;  // menus and accelerators count as plain commands
    }
    return OnCmdMsg(LOWORD(wParam), code);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom && header->hwndFrom != m_hWnd
        && ReflectChildNotify(header->hwndFrom, WM_NOTIFY, 0, lParam, result))
        return TRUE;
    const AFX_MSGMAP_ENTRY* entry =
        FindMessageEntry(afxNotify, WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (!entry)
        return FALSE;
    *result = 0;
    return static_cast<BOOL>(entry->pfn(this, reinterpret_cast<WPARAM>(result), lParam));
}

BOOL CWnd::ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    return wnd ? wnd->OnChildNotify(message, wParam, lParam, result) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectToSelf(message, wParam, lParam, result);
}

BOOL CWnd::ReflectToSelf(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(afxReflectCommand, WM_COMMAND, HIWORD(wParam), 0);
        if (!entry || !entry->pfn(this, 0, 0))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(afxReflectNotify, WM_NOTIFY, header->code, 0);
        LRESULT notifyResult = 0;
        if (!entry || !entry->pfn(this, reinterpret_cast<WPARAM>(&notifyResult), lParam))
            return FALSE;
        *result = notifyResult;
        return TRUE;
    }
    if (IsCtlColorMessage(message)) {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(afxReflectMessage, WM_CTLCOLOR, 0, 0);
        LRESULT brush = entry ? entry->pfn(this, wParam, message - WM_CTLCOLORMSGBOX) : 0;
        if (!brush)
            return FALSE;
        *result = brush;
        return TRUE;
    }
    if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(afxReflectMessage, message, 0, 0);
        if (!entry)
            return FALSE;
        entry->pfn(this, wParam, lParam);
        *result = TRUE;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::ReflectOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND child = nullptr;
    if (message == WM_DRAWITEM) {
        auto item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (item && item->CtlType != ODT_MENU)
            child = item->hwndItem;
    } else if (message == WM_MEASUREITEM) {
        auto item = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        if (item && item->CtlType != ODT_MENU)
            child = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
    } else if (IsCtlColorMessage(message)) {
        child = reinterpret_cast<HWND>(lParam);
    }
    if (!child || child == m_hWnd)
        return FALSE;
    return ReflectChildNotify(child, message, wParam, lParam, result);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    LRESULT result = 0;
    const MSG& m = t_lastMessage;
    if (ReflectOwnerMessage(m.message, m.wParam, m.lParam, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    LRESULT result = 0;
    if (!ReflectOwnerMessage(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result))
        Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    LRESULT result = 0;
    if (!ReflectOwnerMessage(WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result))
        Default();
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* wnd = FromHandlePermanent(hWnd);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (hWnd == stop)
            break;
    }
    return FALSE;
}

// ---- attributes and operations ----

namespace {

// Changes one style word (GWL_STYLE or GWL_EXSTYLE); FALSE when it already had that value. Non-zero swpFlags
// go to SetWindowPos so the frame follows.
BOOL ModifyStyleWord(HWND hWnd, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hWnd, index)), changed = (style & ~remove) | add;
    if (style == changed)
        return FALSE;
    ::SetWindowLongPtrW(hWnd, index, static_cast<LONG_PTR>(changed));
    if (swpFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyStyleWord(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

void CWnd::GetWindowText(CString& text) const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, text.GetBufferSetLength(length + 1), length + 1);
    text.ReleaseBuffer();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, HandleOf(after), x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    DWORD style = GetStyle();
    HWND center = HandleOf(alternateOwner);
    if (!center)
        center = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT self, area, against;
    ::GetWindowRect(m_hWnd, &self);
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        if (center != parent)
            ::GetWindowRect(center, &against),
                ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&against), 2);
        else
            against = area;
    } else {
        MONITORINFO monitor = {sizeof(monitor), {}, {}, 0};
        HWND reference = center && center != ::GetDesktopWindow() ? center : m_hWnd;
        ::GetMonitorInfoW(::MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST), &monitor);
        area = monitor.rcWork;
        if (center && center != ::GetDesktopWindow() && ::IsWindowVisible(center) && !::IsIconic(center))
            ::GetWindowRect(center, &against);
        else
            against = area;
    }
    int width = self.right - self.left, height = self.bottom - self.top;
    int x = (against.left + against.right) / 2 - width / 2;
    int y = (against.top + against.bottom) / 2 - height / 2;
    // Keep a pop-up on its work area.
    if (!(style & WS_CHILD)) {
        if (x + width > area.right)
            x = area.right - width;
        if (x < area.left)
            x = area.left;
        if (y + height > area.bottom)
            y = area.bottom - height;
        if (y < area.top)
            y = area.top;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::InvalidateRgn(CRgn* region, BOOL erase)
{
    ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(*region) : nullptr, erase);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(*region) : nullptr, flags);
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    ::DragAcceptFiles(m_hWnd, accept);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}
