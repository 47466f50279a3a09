// CWarningDlg: the launcher's skinned modal message box; its message is in the pictures of its style.
#pragma once

#include "classlib/Dc.h"
#include "classlib/Dialog.h"
#include "classlib/Gdi.h"
#include "hubvane/BitmapBtn.h"

class CWarningDlg : public CDialog
{
public:
    // style selects the pictures ("WARN_<style>") and the buttons; the two texts are kept, not drawn.
    CWarningDlg(CWnd* parent, LPCWSTR text1, LPCWSTR text2, int style);
    ~CWarningDlg() override;

    // Which buttons a style shows: the OK key and the Cancel key (null: none) of "FrameButtons.xml".
    static void ButtonKeysOf(int style, LPCWSTR* okKey, LPCWSTR* cancelKey);

    HWND OkButton() const { return m_btnOK.GetSafeHwnd(); }
    HWND CancelButton() const { return m_btnCancel.GetSafeHwnd(); }
    HWND TitleLabel() const { return m_btnTitle.GetSafeHwnd(); }

protected:
    // Called for WM_COMMAND: the OK and Cancel buttons end the dialog, told apart by window.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Called for each message of the dialog's loop: Enter ends it with IDOK.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void BuildSkin();

    CBitmap m_bmpBackground;
    int m_nStyle;
    CBitmap m_bmpMask;
    HRGN m_hRegion = nullptr;
    CBitmapBtn m_btnOK;
    CBitmapBtn m_btnCancel;
    CBitmapBtn m_btnTitle;
    CString m_strText1;
    CString m_strText2;
};
