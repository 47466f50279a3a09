// CXHeaderCtrl: the header of the owner-drawn list, painting its items itself: image, bitmap and centred text
// on the face colour, with dividers and a 3D frame.
#pragma once

#include "classlib/Afx.h"

#include <vector>

// Per-item extension record, one for each header item.
struct _HDITEMEX
{
    int nStyle;
    int nTextColour;
    int nSortOrder;
    int nImage;
};

class CXHeaderCtrl : public CHeaderCtrl
{
    DECLARE_DYNCREATE(CXHeaderCtrl)
public:
    CXHeaderCtrl();

    // Called for HDF_OWNERDRAW items by DrawCtrl: owner-drawn items show nothing.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // One item's image, bitmap and text in rect.
    virtual void DrawHeaderItem(CDC* dc, CRect rect, const HDITEMW& item);
    // Every item in display order, the dividers and the frame.
    void DrawCtrl(CDC* dc);

    int GetExtensionCount() const { return static_cast<int>(m_extensions.size()); }

    int m_doubleBuffer = 1;
    int m_spacing = 6;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_layoutFlag = 0;  // nonzero: the layout grows by two borders to the right
    std::vector<_HDITEMEX> m_extensions;
    COLORREF m_highlight;
    COLORREF m_shadow;
    COLORREF m_face;
    COLORREF m_text;

private:
    int DrawItemImage(CDC* dc, const CRect& rect, const HDITEMW& item);
    int DrawItemBitmap(CDC* dc, const CRect& rect, const HDITEMW& item);
    void DrawItemText(CDC* dc, const CRect& rect, const HDITEMW& item);
    void LoadSystemColours();

    LRESULT OnInsertItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
    LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
