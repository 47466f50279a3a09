// The self-painting header of the owner-drawn list.
#include "setting/controls/XHeaderCtrl.h"

#include "setting/controls/MyMemDC.h"

IMPLEMENT_DYNCREATE(CXHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CXHeaderCtrl, CHeaderCtrl)
ON_MESSAGE(HDM_INSERTITEMA, OnInsertItem)
ON_MESSAGE(HDM_INSERTITEMW, OnInsertItem)
ON_MESSAGE(HDM_DELETEITEM, OnDeleteItem)
ON_MESSAGE(HDM_SETIMAGELIST, OnSetImageList)
ON_MESSAGE(HDM_LAYOUT, OnLayout)
ON_WM_SYSCOLORCHANGE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CXHeaderCtrl::CXHeaderCtrl()
{
    LoadSystemColours();
}

void CXHeaderCtrl::LoadSystemColours()
{
    m_highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_face = ::GetSysColor(COLOR_BTNFACE);
    m_text = ::GetSysColor(COLOR_BTNTEXT);
}

LRESULT CXHeaderCtrl::OnInsertItem(WPARAM wParam, LPARAM)
{
    const size_t index =
        (std::min)(static_cast<size_t>(static_cast<int>(wParam) < 0 ? 0 : wParam), m_extensions.size());
    m_extensions.insert(m_extensions.begin() + static_cast<std::ptrdiff_t>(index), _HDITEMEX{0, 0, -1, -1});
    LRESULT result = Default();
    if (result < 0)
        m_extensions.erase(m_extensions.begin() + static_cast<std::ptrdiff_t>(index));
    return result;
}

LRESULT CXHeaderCtrl::OnDeleteItem(WPARAM wParam, LPARAM)
{
    const int index = static_cast<int>(wParam);
    if (index >= 0 && index < GetExtensionCount())
        m_extensions.erase(m_extensions.begin() + index);
    return Default();
}

LRESULT CXHeaderCtrl::OnSetImageList(WPARAM, LPARAM lParam)
{
    int width = 0, height = 0;
    if (lParam && ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(lParam), &width, &height)) {
        m_imageWidth = width;
        m_imageHeight = height;
    }
    return Default();
}

LRESULT CXHeaderCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    HDLAYOUT* layout = reinterpret_cast<HDLAYOUT*>(lParam);
    if (m_layoutFlag && layout && layout->prc)
        layout->prc->right += 2 * ::GetSystemMetrics(SM_CXBORDER);
    return Default();
}

void CXHeaderCtrl::OnSysColorChange()
{
    Default();
    LoadSystemColours();
}

void CXHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    if (m_doubleBuffer) {
        CMyMemDC memory(&dc);
        DrawCtrl(&memory);
    } else {
        DrawCtrl(&dc);
    }
}

void CXHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

void CXHeaderCtrl::DrawCtrl(CDC* dc)
{
    CRect clip;
    if (dc->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty())
        return;
    dc->FillSolidRect(&clip, m_face);
    CFont* oldFont = dc->SelectObject(GetFont());
    dc->SetBkColor(m_face);
    dc->SetTextColor(m_text);
    CPen highlight(PS_SOLID, 1, m_highlight), shadow(PS_SOLID, 1, m_shadow);
    CPen* oldPen = dc->SelectObject(&highlight);

    const int count = GetItemCount();
    int totalWidth = 0;
    for (int order = 0; order < count; ++order) {
        const int index = OrderToIndex(order);
        WCHAR text[161] = {};
        HDITEMW item = {};
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
        item.pszText = text;
        item.cchTextMax = 160;
        GetItem(index, &item);
        CRect rect;
        GetItemRect(index, &rect);
        totalWidth += item.cxy;
        if (item.fmt & HDF_OWNERDRAW) {
            DRAWITEMSTRUCT draw = {};
            draw.CtlType = ODT_HEADER;
            draw.CtlID = static_cast<UINT>(GetDlgCtrlID());
            draw.itemID = static_cast<UINT>(index);
            draw.itemAction = ODA_DRAWENTIRE;
            draw.hwndItem = m_hWnd;
            draw.hDC = dc->m_hDC;
            draw.rcItem = rect;
            DrawItem(&draw);
        } else {
            CRect inner = rect;
            inner.DeflateRect(m_spacing, 0);
            DrawHeaderItem(dc, inner, item);
        }
        if (order < count - 1) {
            dc->SelectObject(&shadow);
            dc->MoveTo(rect.right - 1, rect.top + 2);
            dc->LineTo(rect.right - 1, rect.bottom - 2);
            dc->SelectObject(&highlight);
            dc->MoveTo(rect.right, rect.top + 2);
            dc->LineTo(rect.right, rect.bottom - 2);
        }
    }
    if (totalWidth > 0) {
        CRect frame;
        GetClientRect(&frame);
        frame.right = frame.left + totalWidth;
        dc->Draw3dRect(&frame, m_highlight, m_shadow);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

void CXHeaderCtrl::DrawHeaderItem(CDC* dc, CRect rect, const HDITEMW& item)
{
    if (int width = DrawItemImage(dc, rect, item))
        rect.left += width + m_spacing;
    if (int width = DrawItemBitmap(dc, rect, item))
        rect.right -= width + m_spacing;
    DrawItemText(dc, rect, item);
}

int CXHeaderCtrl::DrawItemImage(CDC* dc, const CRect& rect, const HDITEMW& item)
{
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
    if (!images || item.iImage == -1 || rect.Width() <= 0)
        return 0;
    const int y = (rect.top + rect.bottom) / 2 - m_imageHeight / 2;
    ImageList_DrawEx(images, item.iImage, dc->m_hDC, rect.left, y, (std::min)(m_imageWidth, rect.Width()),
                     m_imageHeight, CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT);
    return m_imageWidth;
}

int CXHeaderCtrl::DrawItemBitmap(CDC* dc, const CRect& rect, const HDITEMW& item)
{
    if (!(item.fmt & HDF_BITMAP) || !item.hbm)
        return 0;
    BITMAP info = {};
    if (!::GetObjectW(item.hbm, sizeof(info), &info) || info.bmWidth > rect.Width())
        return 0;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory.m_hDC, item.hbm);
    dc->BitBlt(rect.right - info.bmWidth, (rect.top + rect.bottom) / 2 - info.bmHeight / 2, info.bmWidth, info.bmHeight,
               &memory, 0, 0, SRCCOPY);
    ::SelectObject(memory.m_hDC, old);
    return info.bmWidth;
}

void CXHeaderCtrl::DrawItemText(CDC* dc, const CRect& rect, const HDITEMW& item)
{
    dc->SetTextColor(RGB(0, 0, 255));
    if (rect.Width() <= 0 || !item.pszText || !(item.fmt & HDF_STRING))
        return;
    CRect box = rect;
    dc->DrawText(item.pszText, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}
