// Window fixtures for the launcher's dialog tests.
#include "hubvane/tests/WindowTestKit.h"

namespace hvtest {

namespace {

std::function<bool(int)> g_step;
int g_stepCount = 0;
UINT_PTR g_timer = 0;

}  // namespace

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
