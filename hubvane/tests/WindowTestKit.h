// Window fixtures for the launcher's dialog tests: a timer that acts inside a modal loop.
#pragma once

#include <windows.h>

#include <functional>

namespace hvtest {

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
