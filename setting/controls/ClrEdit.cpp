// The coloured edit.
#include "setting/controls/ClrEdit.h"

BEGIN_MESSAGE_MAP(CClrEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_ERASEBKGND()
ON_WM_KEYUP()
END_MESSAGE_MAP()

CClrEdit::~CClrEdit()
{
    if (m_brush)
        ::DeleteObject(m_brush);
}

HBRUSH CClrEdit::CtlColor(CDC* dc, UINT)
{
    if (m_brush)
        ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(m_backColour);
    dc->SetTextColor(m_textColour);
    dc->SetBkColor(m_backColour);
    return m_brush;
}

void CClrEdit::OnKeyUp(UINT key, UINT, UINT)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, WM_USER_CLREDIT_KEY, key, 0);
    Default();
}
