// CBitmapBtn, the owner-drawn picture button of every window of the settings library, and CBitmapBtn3, its
// sibling that paints a colour swatch and may take its shape from a picture. Both share CBitmapBtnBase:
// state pictures, text, frame, tooltip, hover tracking, toggle clicks, the hold timer, number drops and drags.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/OleDropTargetEx.h"

namespace Gdiplus {
class Bitmap;
}

// Messages of the picture buttons to their parent (posted).
constexpr UINT WM_USER_BTN_DROP_FUNCTION = 0x590;  // dropped number 0..1200, button index
constexpr UINT WM_USER_BTN_DROP_KEY = 0x591;       // dropped number 16..1200, button index
constexpr UINT WM_USER_BTN_DRAG_OVER = 0x4E3;      // number << 16 (or 1 on leave), button index
constexpr UINT WM_USER_BTN_DRAG_START = 0x4E4;     // 0, the button's window
constexpr UINT kHoldCommand = 122;                 // WM_COMMAND wParam of the hold timer
constexpr UINT_PTR kHoldTimer = 17476;

// The drag picture of a key function, or null when the code has none (code 200 uses the assignment's own).
LPCWSTR KeyFunctionPicture(int code);

// The dropped-number ranges: mode 1 takes 0..1200, mode 2 takes 16..1200, any other mode nothing.
bool ButtonAcceptsDrop(int dropMode, int number);

class CBitmapBtnBase : public CButton
{
public:
    CBitmapBtnBase();
    ~CBitmapBtnBase() override;

    // Copies the area (x, y, width, height) of each source (null: no picture) as the state pictures.
    void SetBitmaps(Gdiplus::Bitmap* normal, Gdiplus::Bitmap* over, Gdiplus::Bitmap* down, Gdiplus::Bitmap* disabled,
                    int x, int y, int width, int height);
    void SetButtonText(LPCWSTR text, int xOffset, int textMode);
    CString GetButtonText() const { return m_text; }
    void SetTooltipText(LPCWSTR text);

    // Called before the window is attached: no tab stop, no CS_PARENTDC.
    void PreSubclassWindow() override;
    // Called by the message loops: relays the message to the tooltip first.
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual BOOL RegisterDropTarget();
    virtual LRESULT OnDropData(WPARAM info, LPARAM);
    virtual LRESULT OnDropDataEx(WPARAM, LPARAM);
    virtual LRESULT OnDragOverData(WPARAM info, LPARAM);
    virtual LRESULT OnDragLeaveData(WPARAM, LPARAM);

    int m_dragLock = 1;
    int m_showText = 0;
    int m_downWhenDisabled = 0;
    CToolTipCtrl m_tooltip;
    int m_on = 0;
    int m_toggle = 0;
    int m_activeLook = 0;
    int m_dragEnabled = 0;
    int m_buttonIndex = -1;
    int m_dragFunction = -1;
    int m_useFunction = 0;
    int m_dropMode = -1;
    int m_noPressedOrHover = 0;
    int m_hover = 0;
    int m_deferredClick = 0;
    BYTE m_frame = 0;
    Gdiplus::Bitmap* m_normal = nullptr;
    Gdiplus::Bitmap* m_over = nullptr;
    Gdiplus::Bitmap* m_down = nullptr;
    Gdiplus::Bitmap* m_disabled = nullptr;
    int m_useTextRect = 0;
    CRect m_textRect;
    CString m_text;
    int m_fontHeight = 13;
    int m_fontWeight = 400;
    int m_textOffset = 0;
    int m_textMode = 0;  // 2: 90 degrees, 3: 270 degrees, 4: left aligned, other: centred
    int m_fixedPicture = 0;
    int m_fixedOver = 0;
    COLORREF m_normalText = 0xC8C8C8;
    COLORREF m_hoverText = 0xFFFFFF;
    COLORREF m_pressedText = 0xFFFFFF;
    COleDropTargetEx m_dropTarget;

protected:
    // The 61 x 61 and 69 x 69 sizes draw nothing and close the editors instead; TRUE when that happened.
    BOOL CloseEditorsInstead(const CRect& client);
    // The start of both buttons' drawing: TRUE when the editors were closed instead or the fixed
    // picture was drawn with its frame and text, so the state pictures are not drawn.
    BOOL DrawnWithoutStates(CDC* dc, const CRect& client);
    // A push (not toggle) button's state picture, the state's text colour set where it has one;
    // Blank: pressed or hovered with m_noPressedOrHover, nothing drawn.
    enum class PushState
    {
        On,
        Pressed,
        Hover,
        Disabled,
        Resting,
        Blank
    };
    PushState DrawPushState(HDC dc, const CRect& client, bool selected, bool disabled, COLORREF& colour);
    void DrawPicture(HDC dc, Gdiplus::Bitmap* picture, const CRect& client);
    void DrawFrameAndText(CDC* dc, const CRect& client, COLORREF textColour);
    void ReleasePictures();

    void OnKillFocus(CWnd* next);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* wnd);
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    LRESULT OnOleDragOver(WPARAM w, LPARAM l) { return OnDragOverData(w, l); }
    LRESULT OnOleDrop(WPARAM w, LPARAM l) { return OnDropData(w, l); }
    LRESULT OnOleDropEx(WPARAM w, LPARAM l) { return OnDropDataEx(w, l); }
    LRESULT OnOleDragLeave(WPARAM w, LPARAM l) { return OnDragLeaveData(w, l); }

private:
    void EnsureTooltip();
    void StartDrag();

    DECLARE_MESSAGE_MAP()
};

class CBitmapBtn : public CBitmapBtnBase
{
public:
    // Called for the parent's WM_DRAWITEM: the state picture, frame and text.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
};

class CBitmapBtn3 : public CBitmapBtnBase
{
public:
    void SetCheck(int on);
    // The window's shape from the picture's non-white pixels; a message box "error" when there is none.
    void SetRegionFromFile(LPCWSTR path);
    // Called for the parent's WM_DRAWITEM: the state picture under a swatch of the fill colour.
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    COLORREF m_fill = 0xFFFFFF;
};
