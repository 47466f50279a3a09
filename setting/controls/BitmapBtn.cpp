// The picture buttons: state pictures through GDI+, hover tracking, toggle clicks, number drops and drags.
#include "setting/controls/BitmapBtn.h"

#include "public/ProgramMessages.h"
#include "setting/controls/DropText.h"
#include "setting/controls/OleDropSourceEx.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/store/ProfileRecords.h"
#include "setting/store/StoreFolders.h"

#include <gdiplus.h>

namespace {

// The assignment type that keeps a key from being dragged.
constexpr int kNoDragType = 111;
constexpr int kMacroType = 200;

Gdiplus::Bitmap* CloneArea(Gdiplus::Bitmap* source, int x, int y, int width, int height)
{
    if (!source || width <= 0 || height <= 0)
        return nullptr;
    Gdiplus::Bitmap* copy = source->Clone(x, y, width, height, PixelFormat32bppARGB);
    if (copy && copy->GetLastStatus() != Gdiplus::Ok) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

CString ButtonPictureFolder()
{
    // The module folder cut at its last backslash, then "%s\skins\res_button\".
    CString folder = ModuleFolder();
    int cut = folder.ReverseFind(L'\\');
    if (cut >= 0)
        folder = folder.Left(cut);
    CString path;
    path.Format(L"%s\\skins\\res_button\\", static_cast<LPCWSTR>(folder));
    return path;
}

}  // namespace

bool ButtonAcceptsDrop(int dropMode, int number)
{
    return (dropMode == 1 && number >= 0 && number <= 1200) || (dropMode == 2 && number >= 16 && number <= 1200);
}

BEGIN_MESSAGE_MAP(CBitmapBtnBase, CButton)
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_MESSAGE(WM_USER_OLE_DRAGOVER, OnOleDragOver)
ON_MESSAGE(WM_USER_OLE_DROP, OnOleDrop)
ON_MESSAGE(WM_USER_OLE_DROPEX, OnOleDropEx)
ON_MESSAGE(WM_USER_OLE_DRAGLEAVE, OnOleDragLeave)
END_MESSAGE_MAP()

CBitmapBtnBase::CBitmapBtnBase() = default;

CBitmapBtnBase::~CBitmapBtnBase()
{
    ReleasePictures();
}

void CBitmapBtnBase::ReleasePictures()
{
    for (Gdiplus::Bitmap** picture : {&m_normal, &m_over, &m_down, &m_disabled}) {
        delete *picture;
        *picture = nullptr;
    }
}

void CBitmapBtnBase::SetBitmaps(Gdiplus::Bitmap* normal, Gdiplus::Bitmap* over, Gdiplus::Bitmap* down,
                                Gdiplus::Bitmap* disabled, int x, int y, int width, int height)
{
    ReleasePictures();
    m_normal = CloneArea(normal, x, y, width, height);
    m_over = CloneArea(over, x, y, width, height);
    m_down = CloneArea(down, x, y, width, height);
    m_disabled = CloneArea(disabled, x, y, width, height);
    if (m_hWnd)
        ModifyStyle(WS_BORDER | WS_TABSTOP, 0);
}

void CBitmapBtnBase::SetButtonText(LPCWSTR text, int xOffset, int textMode)
{
    m_text = text ? text : L"";
    m_textOffset = xOffset;
    m_textMode = textMode;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CBitmapBtnBase::EnsureTooltip()
{
    if (m_tooltip.m_hWnd || !m_hWnd)
        return;
    m_tooltip.Create(this, 0);
    m_tooltip.Activate(FALSE);
}

void CBitmapBtnBase::SetTooltipText(LPCWSTR text)
{
    if (!text || !m_hWnd)
        return;
    EnsureTooltip();
    if (m_tooltip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        m_tooltip.AddTool(this, text, &client, 1);
    }
    m_tooltip.UpdateTipText(text, this, 1);
    m_tooltip.Activate(TRUE);
}

void CBitmapBtnBase::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    ModifyStyle(WS_TABSTOP, 0);
    ULONG_PTR classStyle = ::GetClassLongPtrW(m_hWnd, GCL_STYLE);
    ::SetClassLongPtrW(m_hWnd, GCL_STYLE, classStyle & ~static_cast<ULONG_PTR>(CS_PARENTDC));
}

BOOL CBitmapBtnBase::PreTranslateMessage(MSG* msg)
{
    EnsureTooltip();
    if (m_tooltip.m_hWnd)
        m_tooltip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

BOOL CBitmapBtnBase::RegisterDropTarget()
{
    return m_dropTarget.Register(this);
}

LRESULT CBitmapBtnBase::OnDragOverData(WPARAM info, LPARAM)
{
    auto* drop = reinterpret_cast<COleDropInfo*>(info);
    int number = 0;
    if (!drop || !ReadDroppedNumber(drop->m_pDataObject, &number))
        return DROPEFFECT_NONE;
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, WM_USER_BTN_DRAG_OVER, static_cast<WPARAM>(number & 0xFFFF) << 16, m_buttonIndex);
    return ButtonAcceptsDrop(m_dropMode, number) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

LRESULT CBitmapBtnBase::OnDropData(WPARAM info, LPARAM)
{
    auto* drop = reinterpret_cast<COleDropInfo*>(info);
    int number = 0;
    if (!drop || !ReadDroppedNumber(drop->m_pDataObject, &number))
        return 0;
    HWND parent = ::GetParent(m_hWnd);
    if (parent && m_dropMode == 1 && ButtonAcceptsDrop(1, number))
        ::PostMessageW(parent, WM_USER_BTN_DROP_FUNCTION, static_cast<WPARAM>(number), m_buttonIndex);
    else if (parent && m_dropMode == 2 && ButtonAcceptsDrop(2, number))
        ::PostMessageW(parent, WM_USER_BTN_DROP_KEY, static_cast<WPARAM>(number), m_buttonIndex);
    return 1;
}

LRESULT CBitmapBtnBase::OnDropDataEx(WPARAM, LPARAM)
{
    return static_cast<LRESULT>(static_cast<DROPEFFECT>(-1));
}

LRESULT CBitmapBtnBase::OnDragLeaveData(WPARAM, LPARAM)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, WM_USER_BTN_DRAG_OVER, 1, m_buttonIndex);
    return 0;
}

void CBitmapBtnBase::OnKillFocus(CWnd*)
{
    Default();
    m_hover = 0;
    Invalidate();
}

void CBitmapBtnBase::OnMouseMove(UINT flags, CPoint)
{
    Default();
    if ((flags & MK_LBUTTON) && !m_hover)
        return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd);
    if (::GetCapture() != m_hWnd && ::GetActiveWindow() && owner) {
        m_hover = 1;
        SetCapture();
        Invalidate();
    } else {
        POINT cursor;
        ::GetCursorPos(&cursor);
        if (::WindowFromPoint(cursor) != m_hWnd) {
            if (m_hover) {
                m_hover = 0;
                Invalidate();
            }
            if (!(flags & MK_LBUTTON))
                ::ReleaseCapture();
        }
    }
    if (HWND parent = ::GetParent(m_hWnd)) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ::ScreenToClient(parent, &cursor);
        ::PostMessageW(parent, WM_MOUSEMOVE, 1, MAKELPARAM(cursor.x, cursor.y));
    }
}

void CBitmapBtnBase::OnCaptureChanged(CWnd* capture)
{
    // The button's own press takes the capture again while hover holds it: nothing has gone then.
    if (capture && capture->m_hWnd == m_hWnd) {
        Default();
        return;
    }
    // The capture has gone to another window: hover ends here, and that window keeps its capture.
    if (m_hover) {
        m_hover = 0;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        Invalidate();
    }
    Default();
}

void CBitmapBtnBase::OnLButtonDown(UINT, CPoint point)
{
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd);
    if (owner && owner != ::GetActiveWindow())
        ::SetFocus(owner);
    if (point.x <= 197 && point.y <= 105 && (m_buttonIndex == 250 || m_buttonIndex == 251)) {
        m_deferredClick = 1;
    } else {
        m_deferredClick = 0;
        if (!m_dragLock)
            SetTimer(kHoldTimer, 200);
    }
    Default();
    if (m_dragEnabled) {
        bool assigned = m_buttonIndex >= 0 && m_buttonIndex < KEY_BUTTON_COUNT;
        if (!assigned || g_SettingBlock.profile.KeyAssign[m_buttonIndex].type != kNoDragType)
            StartDrag();
    }
}

void CBitmapBtnBase::StartDrag()
{
    const bool assigned = m_buttonIndex >= 0 && m_buttonIndex < KEY_BUTTON_COUNT;
    if (assigned) {
        m_dragFunction = g_SettingBlock.profile.KeyAssign[m_buttonIndex].type;
        m_useFunction = 1;
    }
    COleDataSource data;
    if (HGLOBAL text = MakeNumberText(m_buttonIndex))
        data.CacheGlobalData(CF_UNICODETEXT, text);
    COleDropSourceEx source;
    LOGFONTW font = {};
    font.lfHeight = 20;
    font.lfWeight = 600;
    lstrcpynW(font.lfFaceName, L"Arial", LF_FACESIZE);
    source.SetText(L" ", &font);
    int code = m_buttonIndex;
    if (m_useFunction) {
        m_useFunction = 0;
        code = m_dragFunction;
    }
    CString picture;
    if (code == kMacroType && assigned)
        picture = g_SettingBlock.profile.KeyAssign[m_buttonIndex].picturePath;
    else if (LPCWSTR name = KeyFunctionPicture(code))
        picture = ButtonPictureFolder() + name;
    if (!picture.IsEmpty())
        source.SetDragImageFromFile(picture);
    if (m_dragLock)
        return;
    DROPEFFECT effect = data.DoDragDrop(DROPEFFECT_COPY, nullptr, &source);
    if (effect != DROPEFFECT_NONE)
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, WM_USER_BTN_DRAG_START, 0, reinterpret_cast<LPARAM>(m_hWnd));
    PostMessage(WM_LBUTTONUP, 0, 0);
}

void CBitmapBtnBase::OnLButtonUp(UINT flags, CPoint)
{
    if (m_deferredClick) {
        m_deferredClick = 0;
        SetTimer(kHoldTimer, 200);
        Default();
        return;
    }
    KillTimer(kHoldTimer);
    if (flags == 0xFFFF)
        return;
    if (m_toggle) {
        m_on = !m_on;
        Invalidate(TRUE);
        // The toggle sends its command itself; the button's own release (and its BN_CLICKED) does not run.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        SendMessage(BM_SETSTATE, FALSE);
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
        return;
    }
    Default();
}

void CBitmapBtnBase::OnTimer(UINT_PTR id)
{
    if (id == kHoldTimer) {
        KillTimer(kHoldTimer);
        if (!m_dragLock)
            if (HWND parent = ::GetParent(m_hWnd))
                ::PostMessageW(parent, WM_COMMAND, kHoldCommand, reinterpret_cast<LPARAM>(m_hWnd));
    }
    Default();
}

BOOL CBitmapBtnBase::CloseEditorsInstead(const CRect& client)
{
    const int w = client.Width(), h = client.Height();
    if (!((w == 61 && h == 61) || (w == 69 && h == 69)))
        return FALSE;
    for (LPCWSTR title : {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR})
        if (HWND editor = ::FindWindowW(nullptr, title))
            ::PostMessageW(editor, WM_USER_CLOSE_EDITOR, 0, 0);
    return TRUE;
}

BOOL CBitmapBtnBase::DrawnWithoutStates(CDC* dc, const CRect& client)
{
    if (CloseEditorsInstead(client))
        return TRUE;
    if (!m_fixedPicture)
        return FALSE;
    DrawPicture(dc->GetSafeHdc(), m_fixedOver ? m_over : m_normal, client);
    DrawFrameAndText(dc, client, m_fixedOver ? m_hoverText : m_normalText);
    return TRUE;
}

CBitmapBtnBase::PushState CBitmapBtnBase::DrawPushState(HDC dc, const CRect& client, bool selected, bool disabled,
                                                        COLORREF& colour)
{
    if (m_on) {
        DrawPicture(dc, m_down, client);
        return PushState::On;
    }
    if ((selected || m_hover) && m_noPressedOrHover)
        return PushState::Blank;
    if (selected) {
        DrawPicture(dc, m_down, client);
        colour = m_pressedText;
        return PushState::Pressed;
    }
    if (m_hover) {
        DrawPicture(dc, m_over, client);
        colour = m_hoverText;
        return PushState::Hover;
    }
    DrawPicture(dc, disabled ? m_disabled : m_normal, client);
    return disabled ? PushState::Disabled : PushState::Resting;
}

void CBitmapBtnBase::DrawPicture(HDC dc, Gdiplus::Bitmap* picture, const CRect& client)
{
    if (!picture)
        return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(picture, Gdiplus::Rect(client.left, client.top, client.Width(), client.Height()));
}

void CBitmapBtnBase::DrawFrameAndText(CDC* dc, const CRect& client, COLORREF textColour)
{
    if (m_frame) {
        CPen pen(PS_SOLID, 1, m_hover ? RGB(236, 108, 0) : RGB(255, 255, 255));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(client.left, client.top);
        dc->LineTo(client.right - 1, client.top);
        dc->LineTo(client.right - 1, client.bottom - 1);
        dc->LineTo(client.left, client.bottom - 1);
        dc->LineTo(client.left, client.top);
        dc->SelectObject(old);
    }
    if (m_text.IsEmpty())
        return;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColour);
    CFont font;
    int escapement = m_textMode == 2 ? 900 : m_textMode == 3 ? 2700 : 0;
    font.CreateFont(m_fontHeight, 0, escapement, 0, m_fontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_NATURAL_QUALITY, 14, L"Tahoma");
    CFont* old = dc->SelectObject(&font);
    CSize extent = dc->GetTextExtent(m_text);
    const int w = client.Width(), h = client.Height();
    int x, y;
    switch (m_textMode) {
    case 2:
        x = w / 2 - extent.cy / 2;
        y = h / 2 + extent.cx / 2;
        break;
    case 3:
        x = w / 2 + extent.cy / 2;
        y = h / 2 - extent.cx / 2;
        break;
    case 4:
        x = client.left;
        y = h / 2 - extent.cy / 2;
        break;
    default:
        x = w / 2 - extent.cx / 2;
        y = h / 2 - extent.cy / 2;
        break;
    }
    if (m_useTextRect && m_showText) {
        CRect box = m_textRect;
        dc->DrawText(m_text, &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    } else if (m_showText) {
        dc->TextOut(x + m_textOffset, y, m_text);
    }
    dc->SelectObject(old);
}

void CBitmapBtn::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect client(item->rcItem);
    if (DrawnWithoutStates(dc, client))
        return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    COLORREF colour = m_normalText;
    if (!m_toggle)
        DrawPushState(item->hDC, client, selected, disabled, colour);
    Gdiplus::Bitmap* resting = m_activeLook == 1 ? m_over : m_normal;
    if (m_on && !disabled) {
        DrawPicture(item->hDC, m_down, client);
        colour = m_hoverText;
    } else if (m_on) {
        DrawPicture(item->hDC, m_downWhenDisabled ? m_down : m_disabled, client);
        colour = m_normalText;
    } else if (m_hover) {
        DrawPicture(item->hDC, m_over, client);
        colour = m_hoverText;
    } else {
        DrawPicture(item->hDC, disabled ? m_disabled : resting, client);
        colour = m_normalText;
    }
    DrawFrameAndText(dc, client, colour);
}

void CBitmapBtn3::SetCheck(int on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CBitmapBtn3::SetRegionFromFile(LPCWSTR path)
{
    CBitmap picture;
    CSize size;
    LoadPictureFile(path, picture, size);
    HRGN region = BitmapToRegion(picture);
    if (!region || !SetWindowRgn(region, TRUE)) {
        if (region)
            ::DeleteObject(region);
        ::MessageBoxW(m_hWnd, L"error", nullptr, MB_OK);
        return;
    }
    Invalidate(FALSE);
}

void CBitmapBtn3::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect client(item->rcItem);
    if (DrawnWithoutStates(dc, client))
        return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    COLORREF colour = m_normalText;
    CBrush fill(m_fill);
    CBrush* oldBrush = dc->SelectObject(&fill);
    dc->SetBkMode(OPAQUE);
    const CRect inner(client.left + 1, client.top + 1, client.right, client.bottom);
    // 0: no rectangle, 1: R only, 2: R and an orange inner frame, 3: R and a black inner frame.
    int frame = 0;
    if (!m_toggle) {
        switch (DrawPushState(item->hDC, client, selected, disabled, colour)) {
        case PushState::On:
        case PushState::Pressed:
            frame = 2;
            break;
        case PushState::Hover:
        case PushState::Resting:
            frame = 3;
            break;
        case PushState::Disabled:
            frame = 1;
            break;
        case PushState::Blank:
            break;
        }
    } else {
        if (m_on && disabled) {
            DrawPicture(item->hDC, m_downWhenDisabled ? m_down : m_disabled, client);
        } else if (m_on) {
            DrawPicture(item->hDC, m_down, client);
            colour = m_hoverText;
            frame = 2;
        } else if (m_hover) {
            DrawPicture(item->hDC, m_over, client);
            colour = m_hoverText;
            frame = 2;
        } else if (disabled) {
            DrawPicture(item->hDC, m_disabled, client);
            frame = 1;
        } else {
            DrawPicture(item->hDC, m_normal, client);
            frame = 1;
        }
    }
    if (frame) {
        dc->Rectangle(&client);
        if (frame >= 2) {
            CPen pen(PS_SOLID, 2, frame == 2 ? RGB(255, 120, 0) : RGB(0, 0, 0));
            CPen* oldPen = dc->SelectObject(&pen);
            dc->Rectangle(&inner);
            dc->SelectObject(oldPen);
        }
    }
    dc->SelectObject(oldBrush);
    DrawFrameAndText(dc, client, colour);
}
