// CXListCtrlEx: a report-view list whose cells are painted as cards through sub-item custom draw: the profile
// manager's strip of profile cards (mode 1), or a grid of toggled cells (mode 2). Clicks select cells and are
// reported to the parent; file drops are handed to the notify window.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/OleDropTargetEx.h"
#include "setting/controls/XHeaderCtrl.h"

// Messages of the list (sent).
constexpr UINT WM_USER_XLIST_EDIT_DONE = 0x700;     // to the notify window: edit row, edit column
constexpr UINT WM_USER_XLIST_CELL_CLICK = 0x704;    // to the parent: row, column (both -1: selection cleared)
constexpr UINT WM_USER_XLIST_RBUTTON_DOWN = 0x705;  // row under the mouse, 0
constexpr UINT WM_USER_XLIST_DROP_FILE = 0x706;     // to the notify window: the dropped path (valid for the send)
constexpr UINT WM_USER_XLIST_RBUTTON_UP = 0x708;    // to the notify window: row under the mouse, 0

constexpr UINT_PTR kSelectFrameTimer = 8212;  // one shot, 350 ms after a click in mode 1
constexpr UINT_PTR kMarkFrameTimer = 8213;    // one shot, 10 ms after a mark in mode 2
constexpr UINT_PTR kMarkClearTimer = 8214;    // 10 ms after a mark is cleared in mode 2
constexpr int kCardPictureCount = 100;
constexpr int kDropPathChars = 520;

// One cell's record; each row's item data is an array of these, one per column.
struct _XLISTCELL
{
    int enabled;  // the first record of a row: 0 makes the row ignore left clicks
    COLORREF textColour;
    COLORREF backColour;
    int selected;       // nonzero: picture B frames the cell, else picture A
    CBitmap* pictureA;  // not owned
    CBitmap* pictureB;  // not owned
};

// A card's label "GP:" with the profile's index as three digits.
CString CardLabel(int index);

// The column under the mouse in mode 1, shared by every list (-1: none).
extern int g_nXListHoverColumn;

// The list never takes LVS_OWNERDRAWFIXED: a list the platform treats as owner-drawn sends WM_DRAWITEM for
// whole rows and no sub-item custom draw, and the cards are custom-drawn. The rows take their height from the
// owner's small image list, so MeasureItem's answer is never asked for.
class CXListCtrlEx : public CListCtrl
{
public:
    CXListCtrlEx();
    ~CXListCtrlEx() override;

    // An item at index with empty text and image 0, and one record per column; the new row, else negative.
    int InsertRow(int index, COLORREF textColour);
    void DeleteAllRows();
    BOOL SelectCell(int column, int row, BOOL selected);
    void InvalidateCell(int column, int row);
    BOOL GetCellRect(int row, int column, CRect& rect);
    BOOL EndEdit(BOOL commit);

    // Called by the message loops: edit keys, the space bar, and right clicks reported to the notify window.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called for the parent's WM_DRAWITEM: the cards are custom-drawn, so nothing.
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    virtual LRESULT OnDropData(WPARAM info, LPARAM);
    virtual LRESULT OnDropDataEx(WPARAM, LPARAM);
    virtual LRESULT OnDragOverData(WPARAM info, LPARAM);

    int m_currentRow = -1;
    int m_currentColumn = -1;
    int m_toggleRow = -1;
    int m_toggleColumn = -1;
    HWND m_notifyWindow = nullptr;
    int m_mode = -1;  // 1 profile strip, 2 toggled cells
    short m_rowHeight = 0;
    CXHeaderCtrl m_header;
    CEdit* m_editor;  // never created as a window
    int m_buttonHeld = 0;
    CBitmap* m_cardPictures[kCardPictureCount] = {};  // the owner's
    int m_headerAttached = 0;
    int m_editRow = -1;
    int m_editColumn = -1;
    COleDropTargetEx m_dropTarget;

protected:
    void DrawCellPicture(CDC* dc, int row, int column, const CRect& cell, const _XLISTCELL* cells);
    void DrawCardLabel(CDC* dc, int column, const CRect& cell);
    void DrawCardPicture(CDC* dc, int column, const CRect& cell);
    void DrawCardFrame(COLORREF colour, int left, int top, int right, int bottom);
    void DrawCardInsetFrame(int column, int row, COLORREF colour);
    void InvalidateMarkStrip();
    int ColumnAt(CPoint point, bool inset);
    int RowAt(CPoint point);
    void FreeRows();

    int OnCreate(LPCREATESTRUCT create);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnCustomDraw(NMHDR* header, LRESULT* result);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnColumnClick(NMHDR* header, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);
    void OnDestroy();
    LRESULT OnOleDragOver(WPARAM w, LPARAM l) { return OnDragOverData(w, l); }
    LRESULT OnOleDrop(WPARAM w, LPARAM l) { return OnDropData(w, l); }
    LRESULT OnOleDropEx(WPARAM w, LPARAM l) { return OnDropDataEx(w, l); }

    DECLARE_MESSAGE_MAP()
};
