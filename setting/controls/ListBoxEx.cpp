// The owner-drawn list box of the drop-down name list.
#include "setting/controls/ListBoxEx.h"

#include "setting/controls/PictureFunctions.h"
#include "setting/page/resource.h"

namespace {

constexpr UINT kLeftBox = 0x8134;  // single line, vertically centred, end ellipsis, no clipping
constexpr UINT kCentredBox = 0x8135;

void DrawBitmap(CDC& dc, UINT id, int x, int y, int width, int height, COLORREF transparent, bool keyed)
{
    CBitmap picture;
    if (!picture.LoadBitmap(id))
        return;
    BITMAP info = {};
    picture.GetBitmap(&info);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&picture);
    if (keyed)
        dc.TransparentBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, info.bmWidth, info.bmHeight, transparent);
    else
        dc.BitBlt(x, y, width, height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

}  // namespace

CString DelayNumber(const CString& text)
{
    CString rest = text.Mid(11);  // Mid clamps: a short text gives an empty rest
    int ms = rest.Find(L"MS");
    return ms < 0 ? CString() : rest.Left(ms);
}

void SplitMoveText(const CString& text, CString* before, CString* from)
{
    CString rest = text.Mid(9);
    int y = rest.Find(L"Y:");
    if (y < 0) {
        *before = CString();
        *from = rest;
    } else {
        *before = rest.Left(y);
        *from = rest.Mid(y);
    }
}

BEGIN_MESSAGE_MAP(CListBoxEx, CListBox)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_WM_ENABLE()
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CListBoxEx::CListBoxEx()
{
    m_font.CreateFont(14, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, 6, 14, L"Tahoma");
}

void CListBoxEx::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    m_rowHeight = 28;
    m_selectedText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_text = ::GetSysColor(COLOR_WINDOWTEXT);
    m_highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    m_columnOffset = 53;
    m_pictureHeight = 28;
}

void CListBoxEx::RebuildBrush()
{
    m_patternBrush.DeleteObject();
    if (m_pattern.GetSafeHandle())
        m_patternBrush.CreatePatternBrush(&m_pattern);
}

void CListBoxEx::SetHighlightColor(COLORREF colour)
{
    m_highlight = colour;
    m_pattern.DeleteObject();
    m_pattern.LoadBitmap(m_patternChoice == 1 ? IDB_LIST_PATTERN : IDB_LIST_PATTERN_SMALL);
    m_disabledPattern = 0;
    RebuildBrush();
}

HBRUSH CListBoxEx::CtlColor(CDC*, UINT)
{
    // The disabled pattern is built once when the list turns disabled, not at every request.
    if (!IsWindowEnabled() && !m_disabledPattern) {
        m_pattern.DeleteObject();
        m_pattern.LoadBitmap(IDB_LIST_DISABLED);
        m_disabledPattern = 1;
        RebuildBrush();
    }
    return static_cast<HBRUSH>(m_patternBrush.GetSafeHandle());
}

BOOL CListBoxEx::PreTranslateMessage(MSG* msg)
{
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && !m_keyPass)
        return TRUE;
    return CListBox::PreTranslateMessage(msg);
}

void CListBoxEx::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = static_cast<UINT>(m_rowHeight);
}

void CListBoxEx::InvalidateRow(int row)
{
    RECT rect;
    if (row >= 0 && GetItemRect(row, &rect) != LB_ERR)
        InvalidateRect(&rect, TRUE);
}

void CListBoxEx::OnMouseMove(UINT, CPoint point)
{
    Default();
    if (!m_leaveTracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        m_leaveTracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    if (m_keyPass && ::IsWindow(m_keyPass))
        return;
    BOOL outside = FALSE;
    int row = static_cast<int>(ItemFromPoint(point, outside));
    if (outside)
        row = -1;
    if (row != m_hotRow) {
        InvalidateRow(m_hotRow);
        m_hotRow = row;
        InvalidateRow(m_hotRow);
    }
}

void CListBoxEx::OnMouseLeave()
{
    m_leaveTracking = 0;
}

void CListBoxEx::OnLButtonDown(UINT, CPoint)
{
    if (m_inputLock)
        return;
    if (m_hotRow != -1 && m_hotRow != 0xFFFF)
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, WM_USER_LISTBOX_ITEM, MAKEWPARAM(m_hotRow, GetCurSel()),
                           reinterpret_cast<LPARAM>(m_hWnd));
    Default();
}

void CListBoxEx::OnLButtonUp(UINT, CPoint)
{
    if (m_inputLock)
        return;
    if (m_hotRow != -1 && m_hotRow != 0xFFFF)
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, WM_USER_LISTBOX_NOTIFY, static_cast<WPARAM>(m_hotRow),
                           reinterpret_cast<LPARAM>(m_hWnd));
    Default();
}

void CListBoxEx::OnRButtonUp(UINT, CPoint point)
{
    if (m_inputLock)
        return;
    if (m_rclickSelectionOff == 0) {
        BOOL outside = FALSE;
        int row = static_cast<int>(ItemFromPoint(point, outside));
        SetCurSel(row);
        if (m_rclickNotify) {
            DWORD_PTR data = GetItemData(row);
            if (data != static_cast<DWORD_PTR>(-1))
                ::PostMessageW(m_rclickNotify, WM_USER_LISTBOX_RCLICK, static_cast<WPARAM>(row),
                               static_cast<LPARAM>(data));
        } else if (HWND parent = ::GetParent(m_hWnd)) {
            ::PostMessageW(parent, WM_USER_LISTBOX_RCLICK, static_cast<WPARAM>(row), 0);
        }
    }
    Default();
}

void CListBoxEx::OnMButtonDown(UINT, CPoint)
{
    if (!m_inputLock)
        Default();
}

void CListBoxEx::OnSetFocus(CWnd* old)
{
    HWND from = CWnd::HandleOf(old);
    if (from && from == m_editor && from != m_keyPass) {
        WCHAR text[4096] = {};
        ::GetWindowTextW(from, text, 4096);
        if (m_insertIndex < 0)
            AddString(text);
        else
            InsertString(m_insertIndex, text);
        m_insertIndex = 0;
        ::DestroyWindow(from);
        m_editor = nullptr;
    }
    Default();
}

void CListBoxEx::OnEnable(BOOL)
{
    Default();
    Invalidate();
}

void CListBoxEx::OnVScroll(UINT, UINT, CScrollBar*)
{
    Invalidate();
    Default();
}

BOOL CListBoxEx::OnEraseBkgnd(CDC* dc)
{
    RECT client;
    GetClientRect(&client);
    DrawBitmap(*dc, IDB_LIST_PATTERN, 0, 0, client.right, client.bottom, 0, false);
    return TRUE;
}

void CListBoxEx::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item->itemID == static_cast<UINT>(-1))
        return;
    const RECT& row = item->rcItem;
    const int width = row.right - row.left, height = row.bottom - row.top;
    if (width <= 0 || height <= 0)
        return;
    CDC* target = CDC::FromHandle(item->hDC);
    CDC dc;
    dc.CreateCompatibleDC(target);
    CBitmap canvas;
    Create32BitBitmap(width, height, &canvas);
    CBitmap* old = dc.SelectObject(&canvas);
    const RECT local = {0, 0, width, height};
    if (m_patternBrush.GetSafeHandle())
        dc.FillRect(&local, &m_patternBrush);

    bool highlighted = false;
    if (m_numbered) {
        if ((item->itemState & ODS_SELECTED) || (item->itemAction & ODA_SELECT)) {
            dc.FillSolidRect(&local, m_highlight);
            highlighted = true;
        }
        if ((item->itemAction & ODA_SELECT) && !(item->itemState & ODS_SELECTED) && m_patternBrush.GetSafeHandle()) {
            dc.FillRect(&local, &m_patternBrush);
            highlighted = false;
        }
    } else {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (::PtInRect(&row, cursor)) {
            dc.FillSolidRect(&local, m_highlight);
            highlighted = true;
        }
    }
    COLORREF colour = m_text;
    if (highlighted && (item->itemAction & ODA_FOCUS) && (item->itemState & ODS_FOCUS)
        && (item->itemState & ODS_SELECTED))
        colour = m_selectedText;
    if (item->itemState & ODS_DISABLED)
        colour = ::GetSysColor(COLOR_BTNSHADOW);
    dc.SetTextColor(colour);

    CString text;
    GetText(static_cast<int>(item->itemID), text);
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(m_fontChoice && m_secondFont.GetSafeHandle() ? &m_secondFont : &m_font);
    const int index = static_cast<int>(item->itemID);
    if (item->itemData == 0) {
        if (m_numbered)
            DrawBitmap(dc, IDB_LIST_NUMBERED, 50, 6, m_columnOffset, m_pictureHeight, 0, false);
        if (m_plainText) {
            dc.TextOut(0, 0, text);
        } else if (m_numbered) {
            CString number;
            number.Format(L"%d", index);
            dc.TextOut(20, 6, number);
            dc.TextOut(m_columnOffset + 76, 6, text);
        } else {
            dc.TextOut(8, 0, text);
        }
    } else {
        DrawDataRow(dc, index, item->itemData, text, local);
    }
    dc.SelectObject(oldFont);
    target->BitBlt(row.left, row.top, width, height, &dc, 0, 0, SRCCOPY);
    dc.SelectObject(old);
}

void CListBoxEx::DrawDataRow(CDC& dc, int index, DWORD_PTR data, const CString& text, const RECT& row)
{
    const UINT marker = HIWORD(data), event = LOWORD(data);
    if (marker == IDB_LIST_MARKER_DOWN || marker == IDB_LIST_MARKER_UP)
        DrawBitmap(dc, marker, 150, 6, 16, 16, RGB(0, 0, 0), true);
    if (event >= IDB_LIST_EVENT_KEY && event <= IDB_LIST_EVENT_MOVE) {
        CBitmap picture;
        if (picture.LoadBitmap(event)) {
            BITMAP info = {};
            picture.GetBitmap(&info);
            DrawBitmap(dc, event, 44 + (75 - info.bmWidth) / 2, 4, info.bmWidth, info.bmHeight, RGB(255, 255, 255),
                       true);
        }
    }
    if (m_plainText) {
        dc.TextOut(m_columnOffset, 6, text);
        return;
    }
    CString number;
    number.Format(L"%d", index);
    dc.TextOut(16, 6, number);
    const int x = m_columnOffset + 76;
    auto box = [&](const CString& part, int left, int width, UINT format) {
        RECT r = {left, row.top, left + width, row.bottom};
        dc.DrawText(part, &r, format);
    };
    if (text.Left(10) == L"Delay time") {
        box(L"Delay time", x, 70, kLeftBox);
        box(DelayNumber(text), x + 70, 50, kCentredBox);
        box(L"MS", x + 120, 30, kLeftBox);
    } else if (text.Left(8) == L"Absolute" || text.Left(8) == L"Relative") {
        CString before, from;
        SplitMoveText(text, &before, &from);
        box(text.Left(8), x, 70, kLeftBox);
        box(before, x + 70, 50, kLeftBox);
        box(from, x + 120, 50, kLeftBox);
    } else if (text.Left(5) == L"Delay") {
        dc.TextOut(x, 6, text);
    } else {
        dc.TextOut(m_columnOffset + 286, 6, text);
    }
}
