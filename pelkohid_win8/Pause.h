// The one routine through which the service's fixed waits go (start-up, re-binding, report pacing).
#pragma once

#include <windows.h>

// Environment variable with the percentage of every pause, read once at the first pause; missing or
// not a number in 0..100 means the full pause. Tests set it to shrink the waits.
constexpr WCHAR PAUSE_SCALE_VARIABLE[] = L"KALVOR_PAUSE_PERCENT";

// Blocks the calling thread for ms milliseconds, scaled.
void Pause(DWORD ms);
// The same, but never shorter than 1 ms: for the waits of polling loops, which must not spin.
void PauseAtLeastOneMs(DWORD ms);

// The scale in percent, as read at the first call.
DWORD PauseScalePercent();

// Test seam: while set, every pause first hands the observer its requested length, before scaling.
// Called on the pausing thread.
using PauseObserver = void (*)(DWORD ms);
void SetPauseObserver(PauseObserver observer);
