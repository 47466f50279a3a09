// The card list: custom-drawn cells, click selection with a delayed frame, hover frames, file drops.
#include "setting/controls/XListCtrlEx.h"

#include "setting/store/ProfileRecords.h"

#include <shellapi.h>

int g_nXListHoverColumn = 0;

namespace {

constexpr COLORREF kSelectedFrame = RGB(236, 108, 0);
constexpr COLORREF kMarkedFrame = RGB(255, 120, 0);
constexpr COLORREF kHoverFrame = RGB(181, 181, 181);
constexpr COLORREF kNoFrame = RGB(0, 0, 0);
constexpr UINT kSelectFrameDelayMs = 350;
constexpr UINT kMarkDelayMs = 10;
constexpr DWORD kHoldMs = 150;
constexpr int kChildTextId = 4660;

// The cards in the first columns that have profiles (and their pictures table).
int ProfileCount()
{
    return g_nProfileListCount < 0 ? 0 : (std::min)(g_nProfileListCount, LIST_CAPACITY);
}

}  // namespace

CString CardLabel(int index)
{
    CString label;
    label.Format(L"GP:%d%d%d", index / 100, (index / 10) % 10, index % 10);
    return label;
}

BEGIN_MESSAGE_MAP(CXListCtrlEx, CListCtrl)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_WM_MEASUREITEM_REFLECT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_MESSAGE(WM_USER_OLE_DRAGOVER, OnOleDragOver)
ON_MESSAGE(WM_USER_OLE_DROP, OnOleDrop)
ON_MESSAGE(WM_USER_OLE_DROPEX, OnOleDropEx)
END_MESSAGE_MAP()

CXListCtrlEx::CXListCtrlEx() : m_editor(new CEdit) {}

CXListCtrlEx::~CXListCtrlEx()
{
    delete m_editor;
}

int CXListCtrlEx::OnCreate(LPCREATESTRUCT)
{
    const LRESULT result = Default();
    if (result != -1 && !m_headerAttached) {
        if (HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)))
            m_headerAttached = m_header.SubclassWindow(header);
    }
    return static_cast<int>(result);
}

int CXListCtrlEx::InsertRow(int index, COLORREF textColour)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(L"");
    item.iImage = 0;
    const int row = InsertItem(&item);
    if (row < 0)
        return row;
    const int columns = (std::max)(m_header.m_hWnd ? m_header.GetItemCount() : 0, 1);
    _XLISTCELL* cells = new (std::nothrow) _XLISTCELL[columns];
    if (!cells)
        return -1;
    for (int c = 0; c < columns; ++c)
        cells[c] = {1, ::GetSysColor(COLOR_WINDOWTEXT), 0, 0, nullptr, nullptr};
    cells[0].textColour = textColour;
    cells[0].backColour = 0;
    SetItemData(row, reinterpret_cast<DWORD_PTR>(cells));
    return row;
}

void CXListCtrlEx::FreeRows()
{
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        delete[] reinterpret_cast<_XLISTCELL*>(GetItemData(row));
        SetItemData(row, 0);
    }
}

void CXListCtrlEx::DeleteAllRows()
{
    FreeRows();
    m_editRow = m_editColumn = -1;
    m_buttonHeld = 0;
    m_currentRow = m_currentColumn = -1;
    m_toggleRow = m_toggleColumn = -1;
    DeleteAllItems();
}

BOOL CXListCtrlEx::SelectCell(int column, int row, BOOL selected)
{
    const int columns = m_header.m_hWnd ? m_header.GetItemCount() : 0;
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= columns)
        return FALSE;
    if (_XLISTCELL* cells = reinterpret_cast<_XLISTCELL*>(GetItemData(row))) {
        cells[column].textColour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        cells[column].backColour = 0;
        cells[column].selected = selected;
    }
    InvalidateCell(column, row);
    m_currentRow = row;
    return TRUE;
}

void CXListCtrlEx::InvalidateCell(int column, int row)
{
    CRect rect;
    if (column == -1) {
        if (row >= 0 && row < GetItemCount() && GetItemRect(row, &rect, LVIR_BOUNDS))
            InvalidateRect(&rect, TRUE);
    } else if (GetCellRect(row, column, rect)) {
        InvalidateRect(&rect, TRUE);
    }
}

BOOL CXListCtrlEx::GetCellRect(int row, int column, CRect& rect)
{
    const int columns = m_header.m_hWnd ? m_header.GetItemCount() : 0;
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= columns)
        return FALSE;
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, rect))
        return FALSE;
    // Column 0's bounds are the whole row's.
    if (column == 0 && columns > 1) {
        CRect next;
        if (GetSubItemRect(row, 1, LVIR_BOUNDS, next))
            rect.right = next.left;
    }
    return TRUE;
}

BOOL CXListCtrlEx::EndEdit(BOOL commit)
{
    if (m_editRow < 0 || m_editRow >= GetItemCount())
        return FALSE;
    CString text;
    if (m_editor->m_hWnd)
        m_editor->GetWindowText(text);
    BOOL written = FALSE;
    if (commit && text != GetItemText(m_editRow, m_editColumn)) {
        SetItemText(m_editRow, m_editColumn, text);
        if (m_notifyWindow)
            ::SendMessageW(m_notifyWindow, WM_USER_XLIST_EDIT_DONE, static_cast<WPARAM>(m_editRow), m_editColumn);
        written = TRUE;
    }
    if (m_editor->m_hWnd)
        m_editor->ShowWindow(SW_HIDE);
    m_editRow = m_editColumn = -1;
    return written;
}

void CXListCtrlEx::DrawItem(LPDRAWITEMSTRUCT) {}

void CXListCtrlEx::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = static_cast<UINT>(m_rowHeight);
}

BOOL CXListCtrlEx::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    return TRUE;
}

void CXListCtrlEx::OnPaint()
{
    Default();
    if (GetItemCount() != 0)
        return;
    CRect header, client;
    GetClientRect(&client);
    if (m_header.m_hWnd && m_header.GetItemRect(0, &header))
        client.top = header.bottom + 10;
    CClientDC dc(this);
    dc.FillSolidRect(&client, RGB(0, 0, 0));
}

void CXListCtrlEx::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    const DWORD stage = draw->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) {
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    }
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        *result = 0;
        return;
    }
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const int column = draw->iSubItem;
    const _XLISTCELL* cells = reinterpret_cast<const _XLISTCELL*>(draw->nmcd.lItemlParam);
    CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
    CRect cell;
    GetCellRect(row, column, cell);
    CRect fill(cell.left, cell.top, cell.right + 20, cell.bottom);
    dc->FillSolidRect(&fill, cells ? cells[column].backColour : RGB(0, 0, 0));
    DrawCellPicture(dc, row, column, cell, cells);
    if (m_mode == 1 && column < ProfileCount()) {
        DrawCardLabel(dc, column, cell);
        if (g_ProfileList[column].ProfileIcon[0])
            DrawCardPicture(dc, column, cell);
    }
    *result = CDRF_SKIPDEFAULT;
}

void CXListCtrlEx::DrawCellPicture(CDC* dc, int row, int column, const CRect& cell, const _XLISTCELL* cells)
{
    if (row == GetNextItem(-1, LVNI_SELECTED))
        dc->FillSolidRect(&cell, RGB(0, 0, 0));
    if (!cells)
        return;
    CBitmap* picture = cells[column].selected ? cells[column].pictureB : cells[column].pictureA;
    BITMAP info = {};
    if (!picture || !picture->m_hObject || !::GetObjectW(picture->m_hObject, sizeof(info), &info))
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(picture);
    dc->BitBlt(cell.left + 10, cell.top + 10, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CXListCtrlEx::DrawCardLabel(CDC* dc, int column, const CRect& cell)
{
    const _ProfileListItem& entry = g_ProfileList[column];
    CRect strip(cell.left + 119, cell.top + 25, cell.right - 23, cell.bottom - 154);
    CBrush brush(static_cast<COLORREF>(entry.LedColor));
    dc->FillRect(&strip, &brush);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
    CRect number(cell.left + 20, cell.top + 20, cell.left + 80, cell.top + 50);
    dc->DrawText(CardLabel(entry.index), &number, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    CRect name(cell.left + 20, cell.top + 155, cell.left + 150, cell.top + 180);
    dc->DrawText(entry.ProfileName, -1, &name, DT_NOCLIP | DT_NOPREFIX);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

void CXListCtrlEx::DrawCardPicture(CDC* dc, int column, const CRect& cell)
{
    CBitmap* picture = column < kCardPictureCount ? m_cardPictures[column] : nullptr;
    BITMAP info = {};
    if (!picture || !picture->m_hObject || !::GetObjectW(picture->m_hObject, sizeof(info), &info))
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(picture);
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(cell.left + 22, cell.top + 38, 164, 111, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    memory.SelectObject(old);
}

void CXListCtrlEx::DrawCardFrame(COLORREF colour, int left, int top, int right, int bottom)
{
    CClientDC dc(this);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(left, top);
    dc.LineTo(right, top);
    dc.MoveTo(left, top);
    dc.LineTo(left, bottom);
    dc.LineTo(right, bottom);
    dc.LineTo(right, top - 1);
    dc.SelectObject(old);
}

void CXListCtrlEx::DrawCardInsetFrame(int column, int row, COLORREF colour)
{
    CRect cell;
    if (GetCellRect(row, column, cell))
        DrawCardFrame(colour, cell.left + 10, cell.top + 10, cell.right - 5, cell.bottom - 2);
}

void CXListCtrlEx::InvalidateMarkStrip()
{
    CRect strip(452, 0, 472, 264);
    InvalidateRect(&strip, TRUE);
}

int CXListCtrlEx::RowAt(CPoint point)
{
    LVHITTESTINFO hit = {};
    hit.pt = point;
    SubItemHitTest(&hit);
    return hit.iItem;
}

int CXListCtrlEx::ColumnAt(CPoint point, bool inset)
{
    const int columns = m_header.m_hWnd ? m_header.GetItemCount() : 0;
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            CRect cell;
            if (!GetCellRect(row, column, cell))
                continue;
            if (inset)
                cell = CRect(cell.left + 10, cell.top + 10, cell.right - 5, cell.bottom - 2);
            if (cell.PtInRect(point))
                return column;
        }
    }
    return -1;
}

void CXListCtrlEx::OnClick(NMHDR*, LRESULT* result)
{
    EndEdit(TRUE);
    *result = 0;
}

void CXListCtrlEx::OnColumnClick(NMHDR* header, LRESULT* result)
{
    const NMLISTVIEW* view = reinterpret_cast<const NMLISTVIEW*>(header);
    HDITEMW item = {};
    item.mask = HDI_IMAGE;
    if (m_header.m_hWnd && m_header.GetItem(view->iSubItem, &item)) {
        item.iImage = item.iImage == 0 ? 1 : 0;
        m_header.SetItem(view->iSubItem, &item);
        m_header.UpdateWindow();
    }
    *result = 0;
}

void CXListCtrlEx::OnLButtonDown(UINT, CPoint point)
{
    m_buttonHeld = 0;
    EndEdit(TRUE);
    const int row = RowAt(point);
    const _XLISTCELL* cells = row >= 0 ? reinterpret_cast<const _XLISTCELL*>(GetItemData(row)) : nullptr;
    if (!cells || !cells[0].enabled)
        return;  // swallowed
    const int column = ColumnAt(point, false);
    HWND parent = ::GetParent(m_hWnd);
    if (column >= 0) {
        if (row != m_currentRow)
            InvalidateMarkStrip();
        m_currentRow = row;
        if (m_mode == 2) {
            if (row == m_toggleRow && column == m_toggleColumn) {
                m_toggleRow = m_toggleColumn = -1;
                SetTimer(kMarkClearTimer, kMarkDelayMs, nullptr);
                ::SendMessageW(parent, WM_USER_XLIST_CELL_CLICK, static_cast<WPARAM>(-1), -1);
            } else {
                m_currentColumn = column;
                m_toggleRow = row;
                m_toggleColumn = column;
                ::SendMessageW(parent, WM_USER_XLIST_CELL_CLICK, static_cast<WPARAM>(row), column);
                Invalidate();
                SetTimer(kMarkFrameTimer, kMarkDelayMs, nullptr);
            }
        } else if (column != m_currentColumn) {
            m_currentColumn = column;
            ::SendMessageW(parent, WM_USER_XLIST_CELL_CLICK, static_cast<WPARAM>(row), column);
        } else {
            if (m_mode == 1)
                m_currentRow = m_currentColumn = -1;
            ::SendMessageW(parent, WM_USER_XLIST_CELL_CLICK, static_cast<WPARAM>(-1), -1);
            Default();
        }
    }
    if (m_mode == 1)
        SetTimer(kSelectFrameTimer, kSelectFrameDelayMs, nullptr);
    // A button still down after the wait blocks file drops until the next press.
    ::Sleep(kHoldMs);
    MSG up;
    if (!::PeekMessageW(&up, m_hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE))
        m_buttonHeld = 1;
    Default();
}

void CXListCtrlEx::OnRButtonDown(UINT, CPoint point)
{
    const int row = RowAt(point);
    if (row < 0)
        return;
    ::SendMessageW(::GetParent(m_hWnd), WM_USER_XLIST_RBUTTON_DOWN, static_cast<WPARAM>(row), 0);
    m_currentRow = row;
    Default();
}

void CXListCtrlEx::OnRButtonUp(UINT, CPoint point)
{
    const int row = RowAt(point);
    if (row < 0)
        return;
    m_currentRow = row;
    Default();
}

void CXListCtrlEx::OnRButtonDblClk(UINT, CPoint point)
{
    if (RowAt(point) >= 0)
        Default();
}

void CXListCtrlEx::OnMouseMove(UINT, CPoint point)
{
    if (m_mode != 1) {
        Default();
        return;
    }
    const int count = (std::min)(ProfileCount(), m_header.m_hWnd ? m_header.GetItemCount() : 0);
    const int hit = ColumnAt(point, false);
    const int inner = ColumnAt(point, true);
    if (hit < count && inner == -1) {
        if (hit == -1)
            return;
        for (int column = 0; column < count; ++column)
            DrawCardInsetFrame(column, 0, column == m_currentColumn ? kSelectedFrame : kNoFrame);
        g_nXListHoverColumn = -1;
        Default();
        return;
    }
    if (hit == -1 || hit == g_nXListHoverColumn)
        return;
    if (m_currentColumn < count) {
        for (int column = 0; column < count; ++column) {
            if (column == m_currentColumn)
                continue;
            CRect cell;
            const bool under = GetCellRect(0, column, cell) && cell.PtInRect(point);
            DrawCardInsetFrame(column, 0, under ? kHoverFrame : kNoFrame);
            if (under)
                g_nXListHoverColumn = column;
        }
    }
    Default();
}

void CXListCtrlEx::OnTimer(UINT_PTR id)
{
    if (id == kSelectFrameTimer) {
        KillTimer(kSelectFrameTimer);
        if (m_currentRow >= 0 && m_currentColumn >= 0) {
            DrawCardInsetFrame(m_currentColumn, m_currentRow, kSelectedFrame);
        } else {
            CPoint cursor;
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            const int columns = m_header.m_hWnd ? m_header.GetItemCount() : 0;
            for (int row = 0; row < GetItemCount(); ++row)
                for (int column = 0; column < columns; ++column) {
                    CRect cell;
                    if (column != m_currentColumn && GetCellRect(row, column, cell) && cell.PtInRect(cursor))
                        DrawCardInsetFrame(column, row, kHoverFrame);
                }
        }
    } else if (id == kMarkFrameTimer) {
        KillTimer(kMarkFrameTimer);
        CRect cell;
        if (GetCellRect(m_currentRow, m_currentColumn, cell))
            DrawCardFrame(kMarkedFrame, cell.left + 10, cell.top + 10, cell.right - 1, cell.bottom - 17);
    } else if (id == kMarkClearTimer) {
        KillTimer(kMarkFrameTimer);
        KillTimer(kMarkClearTimer);
        Invalidate();
    } else {
        Default();
    }
}

HBRUSH CXListCtrlEx::OnCtlColor(CDC* dc, CWnd* control, UINT)
{
    HBRUSH brush = reinterpret_cast<HBRUSH>(Default());
    if (control && control->GetDlgCtrlID() == kChildTextId)
        dc->SetTextColor(RGB(0, 81, 141));
    return brush;
}

void CXListCtrlEx::OnDestroy()
{
    FreeRows();
    if (m_editor->m_hWnd)
        m_editor->DestroyWindow();
    Default();
}

BOOL CXListCtrlEx::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        if (m_editRow >= 0 && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            EndEdit(msg->wParam == VK_RETURN);
            return TRUE;
        }
        if (m_editRow < 0 && msg->wParam == VK_SPACE)
            return TRUE;
    } else if (msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        const int row = RowAt(cursor);
        if (row < 0)
            return FALSE;
        if (m_notifyWindow)
            ::SendMessageW(m_notifyWindow,
                           msg->message == WM_RBUTTONDOWN ? WM_USER_XLIST_RBUTTON_DOWN : WM_USER_XLIST_RBUTTON_UP,
                           static_cast<WPARAM>(row), 0);
    }
    return CListCtrl::PreTranslateMessage(msg);
}

LRESULT CXListCtrlEx::OnDragOverData(WPARAM info, LPARAM)
{
    COleDropInfo* drop = reinterpret_cast<COleDropInfo*>(info);
    return drop && drop->m_pDataObject && drop->m_pDataObject->IsDataAvailable(CF_HDROP) ? DROPEFFECT_COPY
                                                                                         : DROPEFFECT_NONE;
}

LRESULT CXListCtrlEx::OnDropData(WPARAM info, LPARAM)
{
    COleDropInfo* drop = reinterpret_cast<COleDropInfo*>(info);
    if (m_buttonHeld || !drop || !drop->m_pDataObject || !drop->m_pDataObject->IsDataAvailable(CF_HDROP))
        return FALSE;
    STGMEDIUM medium = {};
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (!drop->m_pDataObject->GetData(CF_HDROP, &medium, &format) || medium.tymed != TYMED_HGLOBAL)
        return TRUE;
    HDROP files = static_cast<HDROP>(medium.hGlobal);
    const UINT count = ::DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    if (count == 0) {
        ::ReleaseStgMedium(&medium);
        return FALSE;
    }
    for (UINT i = 0; i < count; ++i) {
        WCHAR path[kDropPathChars] = {};
        ::DragQueryFileW(files, i, path, kDropPathChars);
        if (m_notifyWindow)
            ::SendMessageW(m_notifyWindow, WM_USER_XLIST_DROP_FILE, reinterpret_cast<WPARAM>(path), 0);
    }
    ::ReleaseStgMedium(&medium);
    return TRUE;
}

LRESULT CXListCtrlEx::OnDropDataEx(WPARAM, LPARAM)
{
    return -1;
}
