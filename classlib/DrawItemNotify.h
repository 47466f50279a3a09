// The reflected-notification handling shared by the owner-drawn control wrappers.
#pragma once

#include "classlib/Wnd.h"

// CWnd's own reflection first; then the parent's WM_DRAWITEM goes to control->DrawItem. TRUE when handled.
template <class Control>
BOOL DrawItemChildNotify(Control* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (control->CWnd::OnChildNotify(message, wParam, lParam, result))
        return TRUE;
    if (message != WM_DRAWITEM)
        return FALSE;
    control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *result = TRUE;
    return TRUE;
}
