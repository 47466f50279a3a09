// COleDropSourceEx: a drop source that shows a picture (and a label right of it) under the cursor while the
// drag runs; the picture's mask colour RGB(1, 2, 3) shows transparent.
#pragma once

#include "classlib/Afx.h"

class COleDropSourceEx : public COleDropSource
{
    DECLARE_DYNAMIC(COleDropSourceEx)
public:
    COleDropSourceEx();

    // 0 for a missing or empty text; else the label (and, given, its font), gap 5, and 1.
    BOOL SetText(LPCWSTR text, const LOGFONTW* font = nullptr);
    // 0 when the file cannot be loaded; else SetDragImage's result.
    BOOL SetDragImageFromFile(LPCWSTR path);
    // Builds the one-image drag list from the bitmap; 0 for an empty bitmap.
    BOOL SetDragImage(HBITMAP bitmap);

    // Called before the drag: the base wait, then the drag image is shown at the cursor.
    BOOL OnBeginDrag(CWnd* wnd) override;
    // Called by OLE during the drag: moves the image while the drag goes on, ends it otherwise.
    SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;

    CImageList m_dragImage;
    int m_maxWidth = 60;
    int m_maxHeight = 60;
    CString m_label;
    CFont m_labelFont;
    int m_labelGap = 5;
    COLORREF m_labelColour;
    COLORREF m_maskColour = RGB(1, 2, 3);

private:
    BOOL m_dragging = FALSE;
};
