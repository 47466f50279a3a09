// CDlgOSD: the OSD popup. A topmost, borderless window showing one picture with per-pixel alpha (drawn
// into a DIB and handed over with UpdateLayeredWindow), near the lower right corner, closed by its timer.
// Modeless: it destroys itself on close and then posts WM_OSD_POPUP_ENDED with its serial to its notify window.
#pragma once

#include "classlib/Dialog.h"
#include "osd/OsdCanvas.h"
#include "osd/OsdTables.h"

// Posted to the notify window once the popup's window is gone; wParam the popup's serial.
constexpr UINT WM_OSD_POPUP_ENDED = WM_APP + 1;

class CDlgOSD : public CDialog
{
public:
    CDlgOSD(const OsdPictureRow& picture, UINT value, UINT time, UINT serial, HWND notify);

    // Creates the window and shows it; FALSE when it could not be created.
    BOOL Show();
    UINT Serial() const { return m_serial; }

    // Decodes a "PNG" resource of the program; FALSE (image empty) when missing or undecodable.
    static BOOL LoadPng(UINT resource, COsdPicture& image);

    // Called for WM_INITDIALOG: titles the window, starts its timer, draws and places it.
    BOOL OnInitDialog() override;
    // Called for IDCANCEL (WM_CLOSE, Escape): the popup goes at once.
    void OnCancel() override;
    void OnOK() override { OnCancel(); }

protected:
    // Called after WM_NCDESTROY: tells the notify window that this popup is gone.
    void PostNcDestroy() override;

private:
    int OnCreate(LPCREATESTRUCT create);
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnDestroy();

    // Draws the picture with the overlays of its kind and hands the result to the layered window.
    BOOL Draw();
    void Place();

    typedef BOOL(WINAPI* UpdateLayeredWindowProc)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                  DWORD);

    CGdiplusSession m_gdiplus;   // first in, last out: outlives every picture below
    BLENDFUNCTION m_blend = {};  // set at creation: source over, constant alpha, per-pixel alpha
    COsdPicture m_picture;
    int m_width = 0, m_height = 0;
    HMODULE m_user32 = nullptr;
    UpdateLayeredWindowProc m_updateLayeredWindow = nullptr;
    UINT m_time;
    UINT m_value;
    OsdPictureRow m_row;
    int m_screenWidth = 0, m_screenHeight = 0;
    COsdPicture m_sprites[kOsdSpriteCount];
    UINT m_serial;
    HWND m_notify;

    DECLARE_MESSAGE_MAP()
};
