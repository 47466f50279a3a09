// CButtonToolTip: the picture button's tooltip, one tool covering the button's client area.
#pragma once

#include <windows.h>

class CButtonToolTip
{
public:
    CButtonToolTip() = default;
    ~CButtonToolTip();
    CButtonToolTip(const CButtonToolTip&) = delete;
    CButtonToolTip& operator=(const CButtonToolTip&) = delete;

    // A tooltip window owned by owner, with no extra style.
    BOOL Create(HWND owner);
    HWND GetSafeHwnd() const { return m_hWnd; }
    int GetToolCount() const;
    BOOL AddTool(HWND tool, LPCWSTR text, const RECT& rect, UINT id);
    void UpdateTipText(LPCWSTR text, HWND tool, UINT id);
    void Activate(BOOL activate);
    // Hands a mouse message of the tool to the tooltip.
    void RelayEvent(MSG* msg);

private:
    HWND m_hWnd = nullptr;
};
