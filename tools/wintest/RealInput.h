// Real mouse input, as a person's hand gives it: the windows under the pointer get their messages from the
// system's input queue, with the key state that goes with them.
#pragma once

#include <windows.h>

namespace wintest {

// Moves the pointer to a screen point.
void MoveMouseTo(POINT screen);
// One button event: MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, ...
void MouseButton(DWORD flag);

}  // namespace wintest
