// CBitmapBtn: the launcher's picture button.
#include "hubvane/BitmapBtn.h"

#include "hubvane/DropText.h"
#include "hubvane/ImageProcess.h"
#include "hubvane/OleDropSourceEx.h"
#include "hubvane/PictureObjects.h"
#include "hubvane/SkinXml.h"

#include <cwchar>

namespace {

const UINT kEditId = 0x20011;

// At most one in-place edit at a time, program-wide.
CBitmapBtn* g_pEditingButton = nullptr;
WNDPROC g_pfnOldEditProc = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapBtn, CButton)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_KILLFOCUS()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_TIMER()
ON_MESSAGE(WM_USER_OLE_DRAGOVER, OnDragOverData)
ON_MESSAGE(WM_USER_OLE_DROP, OnDropData)
ON_MESSAGE(WM_USER_OLE_DROPEX, OnDropDataEx)
ON_MESSAGE(WM_USER_OLE_DRAGLEAVE, OnDragLeaveData)
END_MESSAGE_MAP()

CBitmapBtn::CBitmapBtn() = default;

CBitmapBtn::~CBitmapBtn()
{
    if (g_pEditingButton == this)
        g_pEditingButton = nullptr;
    delete m_pEdit;
    delete m_pEditFont;
    if (m_bDropRegistered)
        m_DropTarget.Revoke();
}

void CBitmapBtn::AttachBitmaps(CBitmap& normal, CBitmap& hot, CBitmap& pressed, CBitmap& disabled)
{
    CBitmap* targets[] = {&m_bmpNormal, &m_bmpHot, &m_bmpPressed, &m_bmpDisabled};
    CBitmap* sources[] = {&normal, &hot, &pressed, &disabled};
    for (int i = 0; i < 4; ++i) {
        targets[i]->DeleteObject();
        targets[i]->Attach(sources[i]->Detach());
    }
}

void CBitmapBtn::LoadBitmaps(LPCWSTR normal, LPCWSTR hot, LPCWSTR pressed, LPCWSTR disabled)
{
    SIZE size = {};
    LoadPictureFile(normal, m_bmpNormal, &size);
    LoadPictureFile(hot, m_bmpHot);
    LoadPictureFile(pressed, m_bmpPressed);
    LoadPictureFile(disabled, m_bmpDisabled);
    if (m_hWnd && size.cx > 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CBitmapBtn::SetBitmapsFromSkin(const RECT& rect, CBitmap* normal, CBitmap* hot, CBitmap* pressed,
                                    CBitmap* disabled)
{
    HDC screen = ::GetDC(nullptr);
    CBitmap* targets[] = {&m_bmpNormal, &m_bmpHot, &m_bmpPressed, &m_bmpDisabled};
    CBitmap* sources[] = {normal, hot, pressed, disabled};
    for (int i = 0; i < 4; ++i) {
        if (sources[i] && sources[i]->GetSafeHandle())
            CopyBitmapArea(screen, *targets[i], *sources[i], rect.left, rect.top, rect.right, rect.bottom);
    }
    ::ReleaseDC(nullptr, screen);
    if (m_hWnd) {
        ModifyStyle(WS_BORDER | WS_TABSTOP, 0);
        ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    }
}

void CBitmapBtn::SetRegionFromFile(LPCWSTR maskPath)
{
    LoadPictureFile(maskPath, m_bmpMask);
    HRGN region = BitmapToRegion(static_cast<HBITMAP>(m_bmpMask.GetSafeHandle()), RGB(255, 255, 255), 0);
    if (!region || !::SetWindowRgn(m_hWnd, region, TRUE)) {
        if (region)
            ::DeleteObject(region);
        ::MessageBoxW(m_hWnd, L"error", nullptr, MB_OK);
        return;
    }
    Invalidate();
}

void CBitmapBtn::SetInvertLook(bool inverted)
{
    if (m_bInvertLook == inverted)
        return;
    m_bInvertLook = inverted;
    if (m_hWnd)
        Invalidate();
}

void CBitmapBtn::SetTextColors(COLORREF text, COLORREF hot)
{
    m_crText = text;
    m_crHotText = hot;
    if (m_hWnd)
        Invalidate();
}

RECT CBitmapBtn::SetTextRect(int left, int top, int right, int bottom)
{
    ::SetRect(&m_rcText, left, top, right, bottom);
    m_bUseTextRect = TRUE;
    return m_rcText;
}

void CBitmapBtn::SetText(LPCWSTR text, int offset, bool fromLeft)
{
    if (m_strText == CString(text) && m_nTextOffset == offset)
        return;
    m_strText = text;
    m_nTextOffset = offset;
    m_bOffsetFromLeft = fromLeft;
    if (m_hWnd)
        Invalidate();
}

void CBitmapBtn::SetCheck(BOOL on)
{
    if (m_bOn == on)
        return;
    m_bOn = on;
    if (m_hWnd)
        Invalidate();
}

void CBitmapBtn::EnsureTooltip()
{
    if (m_ToolTip.GetSafeHwnd())
        return;
    m_ToolTip.Create(this, 0);
    m_ToolTip.Activate(FALSE);
}

void CBitmapBtn::SetTooltipText(LPCWSTR text, BOOL activate)
{
    if (!text || !m_hWnd)
        return;
    EnsureTooltip();
    if (m_ToolTip.GetToolCount() == 0) {
        RECT client;
        GetClientRect(&client);
        m_ToolTip.AddTool(this, text, &client, 1);
    }
    m_ToolTip.UpdateTipText(text, this, 1);
    m_ToolTip.Activate(activate);
}

void CBitmapBtn::ActivateTooltip(BOOL activate)
{
    if (m_ToolTip.GetSafeHwnd() && m_ToolTip.GetToolCount() > 0)
        m_ToolTip.Activate(activate);
}

void CBitmapBtn::SetAutoRepeat(bool enable, int intervalMs)
{
    m_bAutoRepeat = enable;
    m_nRepeatInterval = intervalMs;
}

void CBitmapBtn::SetEditRange(int minimum, int maximum)
{
    m_nMinimum = minimum;
    m_nMaximum = maximum;
}

void CBitmapBtn::SetDragSource(bool enable, int index)
{
    m_bDragEnabled = enable;
    if (index != -1)
        m_nIndex = index;
}

ButtonLook CBitmapBtn::CurrentLook(bool pressed) const
{
    ButtonState state;
    state.checkMode = m_bCheckMode != FALSE;
    state.invertedLook = m_bInvertLook;
    state.on = m_bOn != FALSE;
    state.pressed = pressed;
    state.hover = m_bHover != FALSE;
    state.disabled = m_hWnd && !::IsWindowEnabled(m_hWnd);
    return ChooseButtonLook(state);
}

void CBitmapBtn::PreSubclassWindow()
{
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | BS_OWNERDRAW);
    CButton::PreSubclassWindow();
    ModifyStyle(WS_TABSTOP, 0);
    // Owner-drawn buttons paint their own background; a shared parent DC would clip them to the parent.
    ::SetClassLongPtrW(m_hWnd, GCL_STYLE, ::GetClassLongPtrW(m_hWnd, GCL_STYLE) & ~CS_PARENTDC);
}

BOOL CBitmapBtn::PreTranslateMessage(MSG* msg)
{
    EnsureTooltip();
    if (m_ToolTip.GetSafeHwnd())
        m_ToolTip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

void CBitmapBtn::DrawItem(LPDRAWITEMSTRUCT item)
{
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const ButtonLook look = CurrentLook(pressed);
    CBitmap* pictures[] = {&m_bmpNormal, &m_bmpHot, &m_bmpPressed, &m_bmpDisabled};
    const COLORREF colours[] = {m_crText, m_crHotText, m_crDisabledText};
    HBITMAP picture = static_cast<HBITMAP>(pictures[static_cast<int>(look.picture)]->GetSafeHandle());
    const COLORREF colour = colours[static_cast<int>(look.colour)];
    ::SetTextColor(item->hDC, colour);

    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const int shift = m_bPushShift && pressed ? 1 : 0;
    HDC pictureDC = ::CreateCompatibleDC(item->hDC);
    HGDIOBJ oldPicture = picture ? ::SelectObject(pictureDC, picture) : nullptr;
    if (m_strText.IsEmpty()) {
        ::BitBlt(item->hDC, shift, 0, width, height, pictureDC, 0, 0, SRCCOPY);
    } else {
        HDC memory = ::CreateCompatibleDC(item->hDC);
        HBITMAP canvas = ::CreateCompatibleBitmap(item->hDC, width, height);
        HGDIOBJ oldCanvas = ::SelectObject(memory, canvas);
        ::BitBlt(memory, 0, 0, width, height, pictureDC, 0, 0, SRCCOPY);
        HFONT font = ::CreateFontW(m_nFontHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, m_strFontName);
        HGDIOBJ oldFont = ::SelectObject(memory, font);
        ::SetBkMode(memory, TRANSPARENT);
        ::SetTextColor(memory, colour);
        RECT area = m_bUseTextRect ? m_rcText : client;
        if (m_bOffsetFromLeft)
            area.left = client.left + m_nTextOffset;
        else
            area.right = client.right - m_nTextOffset;
        const UINT align = m_nAlign == 0 ? DT_LEFT : m_nAlign == 1 ? DT_CENTER : DT_RIGHT;
        ::DrawTextW(memory, m_strText, m_strText.GetLength(), &area,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
        ::SelectObject(memory, oldFont);
        ::DeleteObject(font);
        ::BitBlt(item->hDC, shift, 0, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldCanvas);
        ::DeleteObject(canvas);
        ::DeleteDC(memory);
    }
    if (oldPicture)
        ::SelectObject(pictureDC, oldPicture);
    ::DeleteDC(pictureDC);
}

int CBitmapBtn::OnCreate(LPCREATESTRUCT create)
{
    if (CButton::OnCreate(create) == -1)
        return -1;
    LoadStringsIfEmpty();
    CString font = GetXmlValue(g_xmlStrings, L"GLOBAL", L"FONT");
    if (!font.IsEmpty())
        m_strFontName = font;
    CString size = GetXmlValue(g_xmlStrings, L"GLOBAL", L"SIZE");
    if (!size.IsEmpty())
        m_nFontHeight = _wtoi(size);
    return 0;
}

// The drop target goes with the window, not only with the object: OLE holds the window handle.
void CBitmapBtn::OnDestroy()
{
    StopRepeat();
    if (m_bDropRegistered) {
        m_DropTarget.Revoke();
        m_bDropRegistered = false;
    }
    CButton::OnDestroy();
}

void CBitmapBtn::OnMouseMove(UINT flags, CPoint point)
{
    Default();
    if ((flags & MK_LBUTTON) && !m_bHover)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    if (::GetCapture() != m_hWnd && ::GetActiveWindow() && GetOwner()) {
        m_bHover = TRUE;
        SetCapture();
        Invalidate();
    } else {
        LeaveCheck(screen, flags);
    }
    CWnd* parent = GetParent();
    if (parent)
        parent->PostMessage(WM_MOUSEMOVE, flags, MAKELPARAM(screen.x, screen.y));
}

void CBitmapBtn::LeaveCheck(CPoint screenPoint, UINT flags)
{
    HWND under = ::WindowFromPoint(screenPoint);
    if (!under || under == m_hWnd)
        return;
    if (m_bHover) {
        m_bHover = FALSE;
        Invalidate();
    }
    if (!(flags & MK_LBUTTON))
        ::ReleaseCapture();
}

// A lost capture or focus ends the repeat too: the button-up may never come. The capture has already
// moved on when this arrives, so only a capture still held here is released, never the new holder's.
void CBitmapBtn::OnCaptureChanged(CWnd* wnd)
{
    StopRepeat();
    if (m_bHover) {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        m_bHover = FALSE;
        Invalidate();
    }
    CButton::OnCaptureChanged(wnd);
}

void CBitmapBtn::OnKillFocus(CWnd* newWnd)
{
    StopRepeat();
    CButton::OnKillFocus(newWnd);
    m_bHover = FALSE;
}

BOOL CBitmapBtn::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void CBitmapBtn::StopRepeat()
{
    if (m_bRepeating && m_hWnd)
        KillTimer(kRepeatTimer);
    m_bRepeating = false;
}

void CBitmapBtn::OnLButtonDown(UINT, CPoint)
{
    CWnd* owner = GetOwner();
    if (owner && ::GetActiveWindow() != owner->GetSafeHwnd())
        owner->SetFocus();
    if (m_bAutoRepeat) {
        SetTimer(kRepeatTimer, static_cast<UINT>(m_nRepeatInterval));
        m_bRepeating = true;
    }
    Default();
    CWnd* parent = GetParent();
    if (!m_bDragEnabled) {
        if (parent)
            parent->PostMessage(WM_USER_BTN_DRAG_START, 0, 0);
        return;
    }
    StartDrag();
}

void CBitmapBtn::StartDrag()
{
    CString text;
    text.Format(L"%d", m_nIndex);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.GetLength() + 1) * sizeof(WCHAR));
    if (!block)
        return;
    wcscpy(static_cast<WCHAR*>(::GlobalLock(block)), text);
    ::GlobalUnlock(block);

    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, block);
    COleDropSourceEx dropSource;
    if (!m_strDragImage.IsEmpty())
        dropSource.SetImageFromFile(m_strDragImage);
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY, nullptr, &dropSource);
    CWnd* parent = GetParent();
    if (effect != DROPEFFECT_NONE) {
        if (parent)
            parent->PostMessage(WM_USER_BTN_DRAG_START, 0, reinterpret_cast<LPARAM>(m_hWnd));
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        LeaveCheck(cursor, 0);
        PostMessage(WM_LBUTTONUP, 0, 0);
    } else if (parent) {
        parent->PostMessage(WM_USER_BTN_DRAG_START, 0, 0);
    }
}

void CBitmapBtn::OnLButtonUp(UINT, CPoint)
{
    StopRepeat();
    if (!m_bCheckMode) {
        Default();
        return;
    }
    m_bOn = !m_bOn;
    // The toggle sends its command itself and skips the button's own release, so the capture and the pushed
    // state the press took are given back here.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SendMessage(BM_SETSTATE, FALSE);
    Invalidate();
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CBitmapBtn::OnRButtonDown(UINT, CPoint)
{
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0xFF), reinterpret_cast<LPARAM>(m_hWnd));
    Default();
}

void CBitmapBtn::OnTimer(UINT_PTR id)
{
    if (id == kRepeatTimer) {
        CWnd* parent = GetParent();
        if (parent)
            parent->PostMessage(WM_COMMAND, kRepeatCommand, reinterpret_cast<LPARAM>(m_hWnd));
    }
    Default();
}

BOOL CBitmapBtn::RegisterDropTarget(int, int minimum, int maximum)
{
    m_nDropMinimum = minimum;
    m_nDropMaximum = maximum;
    m_bDropRegistered = m_DropTarget.Register(this) != FALSE;
    return m_bDropRegistered;
}

// The data block is read within its size, freed, and taken only as digits in the button's range.
bool CBitmapBtn::ReadDrop(WPARAM info, int* number) const
{
    auto* drop = reinterpret_cast<COleDropInfo*>(info);
    if (!drop || !drop->m_pDataObject || !drop->m_pDataObject->IsDataAvailable(CF_UNICODETEXT))
        return false;
    HGLOBAL block = drop->m_pDataObject->GetGlobalData(CF_UNICODETEXT);
    const bool read = ReadDroppedNumber(block, number);
    if (block)
        ::GlobalFree(block);
    return read && *number >= m_nDropMinimum && *number <= m_nDropMaximum;
}

LRESULT CBitmapBtn::OnDragOverData(WPARAM info, LPARAM)
{
    int number = 0;
    if (!ReadDrop(info, &number))
        return DROPEFFECT_NONE;
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_USER_BTN_DRAG_OVER, MAKEWPARAM(0, number), m_nIndex);
    return DROPEFFECT_COPY;
}

LRESULT CBitmapBtn::OnDropData(WPARAM info, LPARAM)
{
    int number = 0;
    if (!ReadDrop(info, &number))
        return FALSE;
    CWnd* parent = GetParent();
    if (parent)
        parent->PostMessage(WM_USER_BTN_DROP_KEY, static_cast<WPARAM>(number), m_nIndex);
    return TRUE;
}

LRESULT CBitmapBtn::OnDropDataEx(WPARAM, LPARAM)
{
    return static_cast<LRESULT>(-1);
}

LRESULT CBitmapBtn::OnDragLeaveData(WPARAM, LPARAM)
{
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_USER_BTN_DRAG_OVER, 1, m_nIndex);
    return 0;
}

void CBitmapBtn::BeginEdit(int dx, int dy)
{
    delete m_pEditFont;
    m_pEditFont = new CFont;
    m_pEditFont->CreateFont(m_nFontHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, m_strFontName);
    g_pEditingButton = this;
    RECT rect;
    GetWindowRect(&rect);
    ScreenToClient(&rect);
    ::InflateRect(&rect, -dx, -dy);
    if (m_pEdit) {
        m_pEdit->DestroyWindow();
        delete m_pEdit;
    }
    m_pEdit = new CEdit;
    DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | (m_bNumeric ? ES_NUMBER : 0);
    m_pEdit->Create(style, rect, this, kEditId);
    g_pfnOldEditProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_pEdit->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CBitmapBtn::EditProc)));
    m_pEdit->SetFont(m_pEditFont);
    m_pEdit->SetWindowText(m_strText);
    m_pEdit->SetSel(0, -1);
    m_pEdit->ShowWindow(SW_SHOW);
    if (m_nEditLimit > 0)
        m_pEdit->SetLimitText(static_cast<UINT>(m_nEditLimit));
    m_pEdit->SetFocus();
    m_bEditing = TRUE;
}

BOOL CBitmapBtn::EndEdit()
{
    if (!m_pEdit)
        return FALSE;
    WCHAR text[4096] = {};
    m_pEdit->GetWindowText(text, 4096);
    CString value(text);
    if (m_bNumeric) {
        long number = _wtol(text);
        if (number > m_nMaximum)
            number = m_nMaximum;
        if (number < m_nMinimum)
            number = m_nMinimum;
        value.Format(L"%d", static_cast<int>(number));
    }
    SetText(value, m_nTextOffset, m_bOffsetFromLeft);
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::PostMessageW(parent, WM_USER_BTN_EDIT_DONE, reinterpret_cast<WPARAM>(this), 0);
    CancelEdit();
    return TRUE;
}

void CBitmapBtn::CancelEdit()
{
    m_bEditing = FALSE;
    delete m_pEditFont;
    m_pEditFont = nullptr;
    if (m_pEdit) {
        CEdit* edit = m_pEdit;
        m_pEdit = nullptr;  // the edit's own WM_KILLFOCUS must find no edit left
        edit->DestroyWindow();
        delete edit;
    }
    if (g_pEditingButton == this)
        g_pEditingButton = nullptr;
    if (m_hWnd)
        Invalidate();
}

LRESULT CALLBACK CBitmapBtn::EditProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CBitmapBtn* button = g_pEditingButton;
    WNDPROC previous = g_pfnOldEditProc;
    if (button && button->m_bEditing && button->m_pEdit && button->m_pEdit->GetSafeHwnd() == wnd) {
        if ((message == WM_KEYUP && wParam == VK_RETURN) || message == WM_KILLFOCUS) {
            button->EndEdit();
            return 0;
        }
        if (message == WM_KEYUP && wParam == VK_ESCAPE) {
            button->CancelEdit();
            return 0;
        }
    }
    return previous ? ::CallWindowProcW(previous, wnd, message, wParam, lParam)
                    : ::DefWindowProcW(wnd, message, wParam, lParam);
}
