// Window fixtures for the launcher's control tests: a parent window that records what it is sent
// and posted, and a timer that acts inside a modal loop.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace hvtest {

struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden top-level window of its own class (hidden: under Wine without a window manager each visible
// top-level window costs seconds to destroy); every message in [WM_COMMAND] and the WM_USER range is logged.
class CRecordingParent
{
public:
    CRecordingParent();
    ~CRecordingParent();
    CRecordingParent(const CRecordingParent&) = delete;
    CRecordingParent& operator=(const CRecordingParent&) = delete;

    HWND Handle() const { return m_hWnd; }
    // Messages received so far (queued ones are drained first), then forgotten.
    std::vector<Received> Take();
    std::vector<Received> TakeOf(UINT message);

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd = NULL;
    std::vector<Received> m_received;
};

// Calls step(n) every few milliseconds from the thread's own message loop (modal loops included),
// n counting from 0, until step answers false.
class CTimerScript
{
public:
    explicit CTimerScript(std::function<bool(int)> step);
    ~CTimerScript();
    CTimerScript(const CTimerScript&) = delete;
    CTimerScript& operator=(const CTimerScript&) = delete;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR m_timer = 0;
};

}  // namespace hvtest
