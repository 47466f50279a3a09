// CSkinFrameDlg: the skinned frame of the settings library's secondary dialogs. One skin INI file gives the
// window its shape (a mask picture), its background (Main) and its picture buttons (cut from Main, Over,
// Down and the disabled picture); each dialog names its file and items and picks the options it differs in.
#pragma once

#include "classlib/Afx.h"
#include "public/SkinItem.h"
#include "setting/controls/BitmapBtn.h"

#include <vector>

namespace Gdiplus {
class Bitmap;
}

// The pieces every skinned dialog of the library shares.
// The module folder's "skins\" folder.
CString SkinFolder();
// A GDI+ bitmap of the file folder + name, or null for an empty name or a picture that does not load.
Gdiplus::Bitmap* LoadSkinPicture(const CString& folder, const CString& name);
// The picture stretched over the window's client area, through a memory bitmap in one transfer.
void PaintSkinPicture(CWnd& window, Gdiplus::Bitmap* picture);
// The window's region from the mask's non-white pixels, when that region is not empty.
void SetWindowShape(CWnd& window, HBITMAP mask);

// How one dialog uses the frame.
struct SkinFrameOptions
{
    LPCWSTR skinName = L"";             // file "skins\<name>.ini" of the module folder
    LPCWSTR section = L"BUTTONINFO";    // the items' section
    LPCWSTR disabledKey = L"Disabled";  // [Screen] key of the disabled picture ("Disabled" or "Disable")
    bool drag = true;                   // a press on the background drags the window
    bool filterEnter = true;            // Enter's key-down skips the dialog keys (it neither confirms nor cancels)
    bool filterEscape = true;           // the same for Escape
    bool ownErase = true;               // WM_ERASEBKGND does nothing (FALSE: the platform erases)
};

// One item of the dialog's section, in creation order. A null button makes it an item the dialog creates
// itself (CreateOtherItem).
struct SkinFrameItem
{
    LPCWSTR key;
    CBitmapBtn* button;
    bool showText = true;  // the item's text is drawn on the button
    bool tooltip = true;   // the item's text is the button's tooltip
    int fontHeight = 0;    // 0: the button's default
};

class CSkinFrameDlg : public CDialog
{
public:
    CSkinFrameDlg(UINT templateId, CWnd* parent, const SkinFrameOptions& options);
    ~CSkinFrameDlg() override;

    // Called by the modal loop: Enter and Escape key-downs as the options say, else the dialog's handling.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called for WM_COMMAND: a button of the items is found by its window (the buttons have id 0) and
    // handed to OnSkinButton; then the default handling runs in every case.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // The dialog's items, in creation order; asked once on WM_CREATE.
    virtual void GetSkinItems(std::vector<SkinFrameItem>& items) = 0;
    // Called on WM_CREATE for an item without a button, in its turn among the buttons.
    virtual void CreateOtherItem(const SkinFrameItem&, const _SkinItemInfo&) {}
    // Called on WM_CREATE once the controls exist and the window region is set.
    virtual void OnSkinCreated() {}
    // Called for a command from the button of items[index].
    virtual void OnSkinButton(int) {}
    // Called on WM_DESTROY after the default handling and the release of the Main picture.
    virtual void OnSkinDestroy() {}
    // Runs each file dialog the dialog opens (tests answer it in place of a person); IDOK with a file chosen.
    virtual INT_PTR RunFileDialog(CFileDialog& dialog) { return dialog.DoModal(); }

    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDestroy();

    SkinFrameOptions m_options;
    std::vector<SkinFrameItem> m_items;
    Gdiplus::Bitmap* m_main = nullptr;  // owned; kept for painting while the window lives
    CBitmap m_mask;

    DECLARE_MESSAGE_MAP()
};
