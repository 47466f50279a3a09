// CListBoxEx: the owner-drawn list box of the drop-down name list, with hover highlight, a row pattern from
// the library's bitmaps, numbered rows and data rows with event pictures, and an in-place editor hand-over.
#pragma once

#include "classlib/Afx.h"

// Posted by the list to its parent (or the right-click notify window).
constexpr UINT WM_USER_LISTBOX_RCLICK = 0x3400;  // row, item data (notify window) or 0 (parent)
constexpr UINT WM_USER_LISTBOX_ITEM = 0x3402;    // low word hot row, high word the selection before the click
constexpr UINT WM_USER_LISTBOX_NOTIFY = 0x3403;  // hot row, the list's window

// The parts of a data row's text. "Delay time<sp>NNMS": the number before "MS" (empty without "MS").
CString DelayNumber(const CString& text);
// "Absolute X:..Y:.." / "Relative ...": the rest from index 9 split at the first "Y:".
void SplitMoveText(const CString& text, CString* before, CString* from);

class CListBoxEx : public CListBox
{
public:
    CListBoxEx();

    void SetHighlightColor(COLORREF colour);

    // Called when the window is attached: row height, colours and the numbered-row picture size.
    void PreSubclassWindow() override;
    // Called by the message loops: key messages are kept from the list unless a key-pass window is set.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called for the parent's WM_DRAWITEM / WM_MEASUREITEM (reflected).
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    // Called for the parent's WM_CTLCOLORLISTBOX (reflected): the pattern brush.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

    HWND m_rclickNotify = nullptr;
    int m_fontChoice = 0;
    int m_inputLock = 0;
    int m_numbered = 0;
    CFont m_font;
    CFont m_secondFont;
    int m_hotRow = -1;
    int m_insertIndex = 0;
    HWND m_keyPass = nullptr;
    HWND m_editor = nullptr;
    int m_rclickSelectionOff = 1;
    int m_plainText = 0;
    CBitmap m_pattern;
    int m_leaveTracking = 0;
    short m_rowHeight = 28;
    COLORREF m_selectedText = 0;
    COLORREF m_text = 0;
    COLORREF m_highlight = 0;
    int m_columnOffset = 53;
    int m_pictureHeight = 28;
    int m_patternChoice = -1;
    CBrush m_patternBrush;

private:
    void RebuildBrush();
    void InvalidateRow(int row);
    void DrawDataRow(CDC& dc, int index, DWORD_PTR data, const CString& text, const RECT& row);

    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnKillFocus(CWnd*) {}
    void OnSetFocus(CWnd* old);
    void OnEnable(BOOL enable);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    BOOL OnEraseBkgnd(CDC* dc);

    int m_disabledPattern = 0;  // the pattern is bitmap 214 now

    DECLARE_MESSAGE_MAP()
};
