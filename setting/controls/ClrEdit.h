// CClrEdit: the skinned windows' single-line edit, painted in its owner's colours, telling its parent about
// every released key.
#pragma once

#include "classlib/Afx.h"

// Posted to the parent on every key release: wParam the virtual-key code, lParam 0.
constexpr UINT WM_USER_CLREDIT_KEY = 0x1402;

class CClrEdit : public CEdit
{
public:
    ~CClrEdit() override;

    COLORREF m_textColour = 0xFFFFFF;
    COLORREF m_backColour = 0;

    // Called for the parent's WM_CTLCOLOREDIT (reflected): the colours, and a brush of the background.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

private:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnKeyUp(UINT key, UINT repeat, UINT flags);

    HBRUSH m_brush = nullptr;  // owned; the previous one is deleted at each request

    DECLARE_MESSAGE_MAP()
};
