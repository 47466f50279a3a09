// CDTCfgDlg: the settings page, a child dialog inside the launcher's main window.
#pragma once

#include "classlib/Afx.h"

class CDTCfgDlg : public CDialog
{
public:
    CDTCfgDlg();

    // Keeps the neighbouring device names; either may be null (kept as empty).
    void SetPrevNextDevice(LPCWSTR previous, LPCWSTR next);
    const CString& PreviousDevice() const { return m_previous; }
    const CString& NextDevice() const { return m_next; }

    // Called once the frame exists: fills the host window's client area.
    BOOL OnInitDialog() override;
    // Enter and Escape never end the page (it is not a modal dialog).
    void OnOK() override {}
    void OnCancel() override {}

private:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);

    CString m_previous;
    CString m_next;

    DECLARE_MESSAGE_MAP()
};
