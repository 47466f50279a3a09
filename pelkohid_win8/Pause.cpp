// Scaled pauses.
#include "pelkohid_win8/Pause.h"

#include <cwchar>

DWORD PauseScalePercent()
{
    static const DWORD percent = [] {
        WCHAR text[16] = {};
        const DWORD length = GetEnvironmentVariableW(PAUSE_SCALE_VARIABLE, text, 16);
        if (length == 0 || length >= 16)
            return 100UL;
        WCHAR* end = nullptr;
        const long value = wcstol(text, &end, 10);
        if (end == text || *end || value < 0 || value > 100)
            return 100UL;
        return static_cast<DWORD>(value);
    }();
    return percent;
}

namespace {

PauseObserver volatile g_observer = nullptr;

DWORD ScaledMs(DWORD ms)
{
    if (PauseObserver observer = g_observer)
        observer(ms);
    return static_cast<DWORD>(static_cast<ULONGLONG>(ms) * PauseScalePercent() / 100);
}

}  // namespace

void SetPauseObserver(PauseObserver observer)
{
    g_observer = observer;
}

void Pause(DWORD ms)
{
    Sleep(ScaledMs(ms));
}

void PauseAtLeastOneMs(DWORD ms)
{
    const DWORD scaled = ScaledMs(ms);
    Sleep(scaled ? scaled : 1);
}
