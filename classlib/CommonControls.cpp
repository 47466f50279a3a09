// Common-control wrappers.
#include "classlib/CommonControls.h"

#include "classlib/Dc.h"
#include "classlib/DrawItemNotify.h"
#include "classlib/Gdi.h"
#include "classlib/ModuleState.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNCREATE(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// A comctl32 export by name, so the drag operations bind to whichever comctl32 the process has loaded.
template <class F>
F ComCtl(const char* name)
{
    HMODULE module = ::GetModuleHandleW(L"comctl32.dll");
    if (!module)
        module = ::LoadLibraryW(L"comctl32.dll");
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// The common-control classes are registered when comctl32 starts; a program that creates one through us may
// never have called it.
void RegisterControlClasses(DWORD classes)
{
    INITCOMMONCONTROLSEX init = {sizeof(init), classes};
    ::InitCommonControlsEx(&init);
}

}  // namespace

// ---- CImageList ----

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    return Attach(ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId), cx, grow, mask, IMAGE_BITMAP,
                                       LR_CREATEDIBSECTION));
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    if (!list)
        return FALSE;
    DeleteImageList();
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    return ImageList_Destroy(Detach());
}

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    if (!list)
        return nullptr;
    CImageList* wrapper = new CImageList;
    wrapper->m_hImageList = list;
    AfxAddTemporaryObject(wrapper, [](CObject* o) {
        CImageList* l = static_cast<CImageList*>(o);
        l->m_hImageList = nullptr;
        delete l;
    });
    return wrapper;
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr,
                         mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask)
{
    auto addMasked = ComCtl<int(WINAPI*)(HIMAGELIST, HBITMAP, COLORREF)>("ImageList_AddMasked");
    return addMasked && image ? addMasked(m_hImageList, *image, mask) : -1;
}

BOOL CImageList::Replace(int image, CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, image, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr,
                             mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

BOOL CImageList::Draw(CDC* dc, int image, POINT point, UINT style)
{
    return dc && ImageList_Draw(m_hImageList, image, dc->m_hDC, point.x, point.y, style);
}

BOOL CImageList::BeginDrag(int image, CPoint hotSpot)
{
    auto beginDrag = ComCtl<BOOL(WINAPI*)(HIMAGELIST, int, int, int)>("ImageList_BeginDrag");
    return beginDrag && beginDrag(m_hImageList, image, hotSpot.x, hotSpot.y);
}

BOOL CImageList::DragEnter(CWnd* lock, CPoint point)
{
    auto dragEnter = ComCtl<BOOL(WINAPI*)(HWND, int, int)>("ImageList_DragEnter");
    return dragEnter && dragEnter(CWnd::HandleOf(lock), point.x, point.y);
}

BOOL CImageList::DragMove(CPoint point)
{
    auto dragMove = ComCtl<BOOL(WINAPI*)(int, int)>("ImageList_DragMove");
    return dragMove && dragMove(point.x, point.y);
}

BOOL CImageList::DragLeave(CWnd* lock)
{
    auto dragLeave = ComCtl<BOOL(WINAPI*)(HWND)>("ImageList_DragLeave");
    return dragLeave && dragLeave(CWnd::HandleOf(lock));
}

void CImageList::EndDrag()
{
    if (auto endDrag = ComCtl<void(WINAPI*)()>("ImageList_EndDrag"))
        endDrag();
}

BOOL CImageList::DragShowNolock(BOOL show)
{
    auto dragShow = ComCtl<BOOL(WINAPI*)(BOOL)>("ImageList_DragShowNolock");
    return dragShow && dragShow(show);
}

// ---- CToolTipCtrl ----

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    RegisterControlClasses(ICC_BAR_CLASSES);
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | style, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, HandleOf(parent), nullptr);
}

TTTOOLINFOW CToolTipCtrl::ToolInfo(CWnd* wnd, UINT_PTR id)
{
    // A whole-window tool (id 0) is named by the window's handle and reports to the window's parent.
    // Version 5 of the common controls (a host without a 6.0 manifest) refuses the full record; both
    // versions take the size without lpReserved, which no tool here uses.
    TTTOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    HWND hWnd = HandleOf(wnd), parent = ::GetParent(hWnd);
    info.hwnd = id || !parent ? hWnd : parent;
    info.uId = id;
    if (!id) {
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(hWnd);
    }
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect, UINT_PTR id)
{
    TTTOOLINFOW info = ToolInfo(wnd, id);
    if (id && rect)
        info.rect = *rect;
    else if (id)
        ::GetClientRect(HandleOf(wnd), &info.rect);
    info.hinst = AfxGetResourceHandle();
    info.lpszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    TTTOOLINFOW info = ToolInfo(wnd, id);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id)
{
    TTTOOLINFOW info = ToolInfo(wnd, id);
    info.hinst = AfxGetResourceHandle();
    info.lpszText = const_cast<LPWSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect)
{
    TTTOOLINFOW info = ToolInfo(wnd, id);
    info.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

// ---- CHeaderCtrl ----

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterControlClasses(ICC_LISTVIEW_CLASSES);
    return CWnd::Create(WC_HEADERW, nullptr, style, rect, parent, id);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return DrawItemChildNotify(this, message, wParam, lParam, result);
}

// ---- CListCtrl ----

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterControlClasses(ICC_LISTVIEW_CLASSES);
    return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width, int subItem)
{
    LVCOLUMNW info = {};
    info.mask = LVCF_FMT | LVCF_TEXT;
    info.fmt = format;
    info.pszText = const_cast<LPWSTR>(heading);
    if (width != -1) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
}

int CListCtrl::InsertItem(int item, LPCWSTR text, int image)
{
    LVITEMW info = {};
    info.mask = LVIF_TEXT | (image != -1 ? LVIF_IMAGE : 0);
    info.iItem = item;
    info.pszText = const_cast<LPWSTR>(text);
    info.iImage = image;
    return InsertItem(&info);
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // The control copies at most the buffer's size; grow until the text fits.
    CString text;
    for (int size = 256; size <= 65536; size *= 2) {
        LVITEMW info = {};
        info.iSubItem = subItem;
        info.pszText = text.GetBufferSetLength(size);
        info.cchTextMax = size;
        int length =
            static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
        text.ReleaseBuffer();
        if (length < size - 1)
            break;
    }
    return text;
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text)
{
    LVITEMW info = {};
    info.iSubItem = subItem;
    info.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEMW info = {};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEMW info = {};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEMW info = {};
    info.state = state;
    info.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const
{
    rect.top = subItem;
    rect.left = area;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(static_cast<LPRECT>(rect))));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    LVHITTESTINFO info = {};
    info.pt = point;
    int item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

CImageList* CListCtrl::GetImageList(int kind) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

CImageList* CListCtrl::CreateDragImage(int item, LPPOINT upperLeft)
{
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(upperLeft)));
    if (!list)
        return nullptr;
    CImageList* owned = new CImageList;
    owned->Attach(list);
    return owned;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    CWnd* wnd = FromHandlePermanent(header);
    return wnd ? static_cast<CHeaderCtrl*>(wnd) : reinterpret_cast<CHeaderCtrl*>(FromHandle(header));
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return DrawItemChildNotify(this, message, wParam, lParam, result);
}
