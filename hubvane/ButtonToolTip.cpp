// CButtonToolTip: a thin wrapper of the common tooltip control.
#include "hubvane/ButtonToolTip.h"

#include <commctrl.h>

CButtonToolTip::~CButtonToolTip()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

BOOL CButtonToolTip::Create(HWND owner)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_hWnd = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return m_hWnd != nullptr;
}

int CButtonToolTip::GetToolCount() const
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

BOOL CButtonToolTip::AddTool(HWND tool, LPCWSTR text, const RECT& rect, UINT id)
{
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = tool;
    info.uId = id;
    info.rect = rect;
    info.lpszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CButtonToolTip::UpdateTipText(LPCWSTR text, HWND tool, UINT id)
{
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = tool;
    info.uId = id;
    info.lpszText = const_cast<LPWSTR>(text);
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CButtonToolTip::Activate(BOOL activate)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_ACTIVATE, activate, 0);
}

void CButtonToolTip::RelayEvent(MSG* msg)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
