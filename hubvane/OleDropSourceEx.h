// COleDropSourceEx: a drop source that shows a picture (and optionally a text beside it) under the cursor.
#pragma once

#include "classlib/CommonControls.h"
#include "classlib/Gdi.h"
#include "classlib/Ole.h"

class COleDropSourceEx : public COleDropSource
{
public:
    COleDropSourceEx();
    ~COleDropSourceEx() override;

    // An empty or missing text is refused; a negative gap becomes 0.
    BOOL SetText(LPCWSTR text, const LOGFONTW* font = nullptr, int gap = 5);
    void SetColors(COLORREF text, COLORREF mask);
    // 0 in either direction: no limit.
    void SetMaxSize(int width, int height);
    // Builds the drag image; FALSE when the picture has no bitmap.
    BOOL SetImage(HBITMAP picture);
    BOOL SetImageFromResource(UINT bitmapId);
    BOOL SetImageFromFile(LPCWSTR path);
    BOOL SetImageFromFolder(LPCWSTR folder, LPCWSTR file);

    // The drag image's size, (0, 0) without one.
    CSize GetImageSize() const { return m_imageSize; }
    // The size the picture is drawn at inside the image.
    CSize GetDrawnSize() const { return m_drawnSize; }

    // Called when the drag starts: the image follows the cursor from here on.
    BOOL OnBeginDrag(CWnd* wnd) override;
    // Called repeatedly during the drag: moves the image, ends it on a drop or a cancel.
    SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;

private:
    CImageList m_images;
    bool m_hasImage = false;
    CSize m_maxSize;
    CString m_text;
    CFont m_font;
    int m_gap;
    COLORREF m_textColor;
    COLORREF m_maskColor;  // becomes transparent in the drag image
    CSize m_imageSize;
    CSize m_drawnSize;
};
