// CWarningDlg: the settings library's modal warning and confirmation box. A style number 0 to 9 picks its
// whole-dialog pictures, its shape and its buttons from "skins\skin_warn.ini"; the answer is the modal result.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/BitmapBtn.h"

namespace Gdiplus {
class Bitmap;
}

// The skin keys of one style: [Screen] shape key and picture-key suffix, [BUTTONPOS] keys of its buttons.
struct WarningStyleKeys
{
    LPCWSTR shapeKey;  // null: no shape and no pictures
    LPCWSTR suffix;    // appended to "Main", "Down", "Over", "Disable"
    LPCWSTR okKey;
    LPCWSTR cancelKey;  // null: the style has no Cancel button
};
WarningStyleKeys WarningStyle(int style);

class CWarningDlg : public CDialog
{
public:
    CWarningDlg(CWnd* parent, CString firstText, CString secondText, int style);
    ~CWarningDlg() override;

    // Called for WM_COMMAND: the OK and Cancel buttons are told apart by their windows (they have no ids).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Called by the modal loop: Enter ends the dialog with IDOK in every style.
    BOOL PreTranslateMessage(MSG* msg) override;

    CBitmapBtn m_ok;
    CBitmapBtn m_cancel;
    CBitmapBtn m_label;  // prepared for text, given none: each style's message is in its pictures

private:
    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy();
    void CreateButton(CBitmapBtn& button, LPCWSTR key, const CString& skinFile, Gdiplus::Bitmap* over,
                      Gdiplus::Bitmap* down, Gdiplus::Bitmap* disabled);

    Gdiplus::Bitmap* m_background = nullptr;
    int m_style;
    CBitmap m_mask;
    CString m_secondText;
    CString m_firstText;

    DECLARE_MESSAGE_MAP()
};
