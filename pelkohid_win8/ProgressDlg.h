// CProgressDlg: the service's skinned update progress window, an update bar (CDMarker) with a caption in a
// window cut to the bar's mask. Its skin comes from the program folder's "skins\".
#pragma once

#include "classlib/Afx.h"
#include "pelkohid_win8/DMarker.h"

class CProgressDlg : public CDialog
{
public:
    explicit CProgressDlg(CWnd* parent = nullptr);
    ~CProgressDlg() override = default;

    // The bar's position in 0..100 (outside it: 0).
    void SetPos(int pos);
    // The background picture's size, 0 without one.
    int GetBarWidth() const { return m_nBarWidth; }
    int GetBarHeight() const { return m_nBarHeight; }

    const CDMarker& Marker() const { return m_marker; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Called for every message of the dialog's thread before dispatch: Esc and Enter do not close it.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called for WM_INITDIALOG: the bar's range becomes 0..100.
    BOOL OnInitDialog() override;

private:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) { return CDialog::OnCtlColor(dc, control, ctlColor); }
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();

    void LoadSkin();

    CRect m_rcSpare;
    CString m_strCaption;
    CBitmap m_bmpMask;
    CBitmap m_bmpBackground;
    int m_nBarWidth = 0;
    int m_nBarHeight = 0;
    CDMarker m_marker;

    DECLARE_MESSAGE_MAP()
};
