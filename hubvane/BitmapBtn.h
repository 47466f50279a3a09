// CBitmapBtn: the launcher's owner-drawn picture button with four state pictures, text, tooltip,
// hover look, check mode, command repeat, in-place edit and drag and drop of numbers.
#pragma once

#include "classlib/CommonControls.h"
#include "classlib/Controls.h"
#include "classlib/Dc.h"
#include "classlib/Gdi.h"
#include "hubvane/ButtonLook.h"
#include "hubvane/OleDropTargetEx.h"

// Messages to the parent window.
const UINT WM_USER_BTN_DRAG_OVER =
    0x4E3;  // wParam: number << 16 over the button, or 1 when a drag leaves; lParam: index
const UINT WM_USER_BTN_DRAG_START = 0x4E4;  // posted on every left press; lParam: the button after a drop, else 0
const UINT WM_USER_BTN_EDIT_DONE = 0x503;   // wParam: the edited button object
const UINT WM_USER_BTN_DROP_KEY = 0x591;    // wParam: the dropped number; lParam: index
const UINT kRepeatCommand = 122;            // WM_COMMAND wParam while an auto-repeat button is held
const UINT_PTR kRepeatTimer = 256;

class CBitmapBtn : public CButton
{
public:
    CBitmapBtn();
    // Deletes the pictures and revokes the drop target.
    ~CBitmapBtn() override;

    // Takes over the four bitmaps (normal, hot, pressed, disabled); the given objects are left empty.
    void AttachBitmaps(CBitmap& normal, CBitmap& hot, CBitmap& pressed, CBitmap& disabled);
    // Loads four picture files and sizes the window to the normal one.
    void LoadBitmaps(LPCWSTR normal, LPCWSTR hot, LPCWSTR pressed, LPCWSTR disabled);
    // Cuts the four state pictures at rect out of whole-window pictures; a missing source keeps that state.
    void SetBitmapsFromSkin(const RECT& rect, CBitmap* normal, CBitmap* hot, CBitmap* pressed, CBitmap* disabled);
    // The non-white pixels of a mask picture become the window's shape; "error" when none results.
    void SetRegionFromFile(LPCWSTR maskPath);

    void SetInvertLook(bool inverted);
    void SetTextColors(COLORREF text, COLORREF hot);
    void SetPushShift(bool shift) { m_bPushShift = shift; }
    RECT SetTextRect(int left, int top, int right, int bottom);
    void SetAlign(int align) { m_nAlign = align; }
    void SetFontName(LPCWSTR name) { m_strFontName = name; }
    void SetFontSize(int height) { m_nFontHeight = height; }
    void SetFontWeight(int weight) { m_nFontWeight = weight; }
    void SetText(LPCWSTR text, int offset = 0, bool fromLeft = true);
    CString GetText() const { return m_strText; }
    void SetCheckMode(BOOL check) { m_bCheckMode = check; }
    void SetCheck(BOOL on);
    BOOL GetCheck() const { return m_bOn; }
    void SetUserValue(int value) { m_nUserValue = value; }
    int GetUserValue() const { return m_nUserValue; }

    void SetTooltipText(LPCWSTR text, BOOL activate = TRUE);
    void ActivateTooltip(BOOL activate = TRUE);

    void SetAutoRepeat(bool enable, int intervalMs = 100);
    void SetEditLimit(int limit) { m_nEditLimit = limit; }
    void SetNumeric(BOOL numeric) { m_bNumeric = numeric; }
    void SetEditRange(int minimum, int maximum);
    void BeginEdit(int dx, int dy);
    BOOL EndEdit();
    void CancelEdit();
    BOOL IsEditing() const { return m_bEditing; }
    void SetDragSource(bool enable, int index = -1);
    void SetDragImage(LPCWSTR file) { m_strDragImage = file; }

    // Registers the button's window as a drop target for numbers in [minimum, maximum].
    virtual BOOL RegisterDropTarget(int ignored, int minimum, int maximum);
    // The drop-target callbacks (messages 3002, 3003, 3001, 3004).
    virtual LRESULT OnDropData(WPARAM info, LPARAM);
    virtual LRESULT OnDropDataEx(WPARAM info, LPARAM);
    virtual LRESULT OnDragOverData(WPARAM info, LPARAM);
    virtual LRESULT OnDragLeaveData(WPARAM, LPARAM);

    // The look the button draws now (for its owner and tests).
    ButtonLook CurrentLook(bool pressed) const;
    bool IsHot() const { return m_bHover != FALSE; }

protected:
    // Called when the window is attached: owner-drawn, no tab stop, no shared parent DC.
    void PreSubclassWindow() override;
    // Called for every message: relays mouse messages to the tooltip.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called to paint the button.
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    int OnCreate(LPCREATESTRUCT create);
    void OnDestroy();
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* wnd);
    void OnKillFocus(CWnd* newWnd);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT, UINT, UINT) {}
    void OnKeyUp(UINT, UINT, UINT) {}
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void LeaveCheck(CPoint screenPoint, UINT flags);
    void StopRepeat();
    void EnsureTooltip();
    bool ReadDrop(WPARAM info, int* number) const;
    void StartDrag();
    static LRESULT CALLBACK EditProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

    CToolTipCtrl m_ToolTip;
    BOOL m_bEditing = FALSE;
    CEdit* m_pEdit = nullptr;
    BOOL m_bOn = FALSE;
    BOOL m_bCheckMode = FALSE;
    bool m_bPushShift = false;
    bool m_bAutoRepeat = false;
    int m_nRepeatInterval = 100;
    bool m_bRepeating = false;
    int m_nEditLimit = 0;
    BOOL m_bNumeric = FALSE;
    int m_nMaximum = 2147483647;
    int m_nMinimum = 0;  // until SetEditRange, a numeric edit clamps at 0
    BOOL m_bHover = FALSE;
    CBitmap m_bmpNormal, m_bmpHot, m_bmpPressed, m_bmpDisabled;
    CBitmap m_bmpMask;
    int m_nAlign = 1;
    CString m_strText;
    CString m_strFontName;
    int m_nFontHeight = 14;
    int m_nFontWeight = 500;
    CFont* m_pEditFont = nullptr;
    int m_nUserValue = 0;
    int m_nTextOffset = 0;
    bool m_bOffsetFromLeft = true;
    bool m_bInvertLook = false;
    BOOL m_bUseTextRect = FALSE;
    RECT m_rcText = {};
    COLORREF m_crText = RGB(255, 255, 255);
    COLORREF m_crHotText = RGB(255, 255, 255);
    COLORREF m_crDisabledText = RGB(128, 128, 128);
    COleDropTargetEx m_DropTarget;
    bool m_bDropRegistered = false;
    int m_nDropMinimum = 0, m_nDropMaximum = 0;
    int m_nIndex = 0;
    bool m_bDragEnabled = false;
    CString m_strDragImage;
};
