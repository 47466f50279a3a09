// Window fixtures for the launcher's control tests.
#include "hubvane/tests/WindowTestKit.h"

#include "tools/wintest/WinTest.h"

namespace hvtest {

namespace {

const WCHAR kParentClass[] = L"HubvaneTestParent";
CRecordingParent* g_parent = NULL;

std::function<bool(int)> g_step;
int g_stepCount = 0;
UINT_PTR g_timer = 0;

}  // namespace

CRecordingParent::CRecordingParent()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &CRecordingParent::Proc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = kParentClass;
    windowClass.hCursor = LoadCursorW(NULL, IDC_ARROW);
    RegisterClassW(&windowClass);
    g_parent = this;
    m_hWnd = CreateWindowExW(0, kParentClass, L"parent", WS_POPUP, 50, 50, 400, 300, NULL, NULL,
                             GetModuleHandleW(NULL), NULL);
}

CRecordingParent::~CRecordingParent()
{
    DestroyWindow(m_hWnd);
    g_parent = NULL;
}

std::vector<Received> CRecordingParent::Take()
{
    wintest::DrainMessages();
    std::vector<Received> taken;
    taken.swap(m_received);
    return taken;
}

std::vector<Received> CRecordingParent::TakeOf(UINT message)
{
    std::vector<Received> matching;
    for (const Received& r : Take()) {
        if (r.message == message)
            matching.push_back(r);
    }
    return matching;
}

LRESULT CALLBACK CRecordingParent::Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_parent && (message == WM_COMMAND || (message >= WM_USER && message < 0x8000)))
        g_parent->m_received.push_back({message, wParam, lParam});
    return DefWindowProcW(wnd, message, wParam, lParam);
}

CTimerScript::CTimerScript(std::function<bool(int)> step)
{
    g_step = std::move(step);
    g_stepCount = 0;
    m_timer = g_timer = SetTimer(NULL, 0, 20, &CTimerScript::Tick);
}

CTimerScript::~CTimerScript()
{
    if (g_timer)
        KillTimer(NULL, g_timer);
    g_timer = 0;
    g_step = nullptr;
}

void CALLBACK CTimerScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_step || !g_step(g_stepCount++)) {
        if (g_timer)
            KillTimer(NULL, g_timer);
        g_timer = 0;
    }
}

}  // namespace hvtest
