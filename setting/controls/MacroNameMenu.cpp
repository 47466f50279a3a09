// The drop-down name list's popup.
#include "setting/controls/MacroNameMenu.h"

#include "setting/controls/BitmapBtn.h"
#include "setting/controls/DropText.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/controls/SkinScrollWnd.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"

namespace {

const COLORREF kGrey = RGB(179, 179, 179);

}  // namespace

bool NameMenuAcceptsDrop(int dropMode, int number)
{
    return (dropMode == 1 && number >= 0 && number <= 9) || (dropMode == 2 && number >= 16 && number <= 1200);
}

BEGIN_MESSAGE_MAP(CMacroNameMenu, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_LBN_SELCHANGE(kNameListId, OnSelectionChange)
ON_LBN_DBLCLK(kNameListId, OnDoubleClick)
ON_MESSAGE(WM_USER_OLE_DRAGOVER, OnOleDragOver)
ON_MESSAGE(WM_USER_OLE_DROP, OnOleDrop)
ON_MESSAGE(WM_USER_OLE_DROPEX, OnOleDropEx)
END_MESSAGE_MAP()

CMacroNameMenu::CMacroNameMenu(CWnd* owner) : CDialog(IDD_MACRO_NAME_MENU, owner), m_owner(owner) {}

void CMacroNameMenu::LoadMenuPicture()
{
    m_visibleRows = m_names ? static_cast<int>(std::min<INT_PTR>(m_names->GetCount(), kMaxVisibleNames)) : 0;
    CString path =
        CString(ModuleFolder()) + L"skins\\" + (m_pictureVariant == 0 ? L"button_menu_n.jpg" : L"button_menu_n3.jpg");
    CSize size(0, 0);
    LoadPictureFile(path, m_picture, size);
    MoveWindow(m_x, m_y, size.cx, kNameRowHeight * m_visibleRows + 2, TRUE);
    m_pictureWidth = size.cx;
    m_pictureHeight = size.cy;
}

int CMacroNameMenu::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    LoadMenuPicture();
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                  CRect(1, 1, m_pictureWidth - 1, kNameRowHeight * m_visibleRows + 1), this, kNameListId);
    return 0;
}

BOOL CMacroNameMenu::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos(m_owner, m_x, m_y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    m_list.m_patternChoice = 0;
    m_list.SetHighlightColor(m_highlightGrey ? kGrey : RGB(0, 255, 1));
    m_list.m_text = RGB(255, 255, 255);
    m_list.Invalidate();
    m_list.m_selectedText = RGB(255, 255, 255);
    m_list.Invalidate();
    m_list.m_rowHeight = kNameRowHeight;
    m_list.Invalidate();
    if (m_names) {
        for (POSITION pos = m_names->GetHeadPosition(); pos;) {
            int row = m_list.AddString(m_names->GetNext(pos));
            m_list.SetItemData(row, 0);
        }
    }
    return TRUE;
}

void CMacroNameMenu::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    if (m_picture.GetSafeHandle()) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* old = memory.SelectObject(&m_picture);
        dc.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    CPen grey(PS_SOLID, 1, kGrey);
    CPen* old = dc.SelectObject(&grey);
    const int bottom = kNameRowHeight * m_visibleRows + 1;
    dc.MoveTo(0, bottom);
    dc.LineTo(m_pictureWidth, bottom);
    dc.MoveTo(m_pictureWidth - 1, 1);
    dc.LineTo(m_pictureWidth - 1, bottom);
    dc.SelectObject(old);
}

void CMacroNameMenu::OnDestroy()
{
    Default();
    UnhookSkinScroll(m_list.m_hWnd);
    m_picture.DeleteObject();
}

void CMacroNameMenu::OnSelectionChange()
{
    if (m_dragSource) {
        COleDataSource data;  // owns the text block and frees it with the source
        if (HGLOBAL text = MakeNumberText(m_number)) {
            data.CacheGlobalData(CF_UNICODETEXT, text);
            data.DoDragDrop(DROPEFFECT_COPY);
        }
    }
    const int selected = m_list.GetCurSel();
    HWND owner = CWnd::HandleOf(m_owner);
    if (!owner)
        return;
    if (m_listMode == 2)
        ::PostMessageW(owner, WM_USER_MENU_SELECT, static_cast<WPARAM>(selected), 0);
    ::PostMessageW(owner, m_listMode == 3 ? WM_USER_MENU_SELECT : WM_USER_MENU_SELECT_ALT,
                   static_cast<WPARAM>(selected), 0);
}

LRESULT CMacroNameMenu::OnDragOverData(WPARAM info, LPARAM)
{
    auto* drop = reinterpret_cast<COleDropInfo*>(info);
    int number = 0;
    if (!drop || !ReadDroppedNumber(drop->m_pDataObject, &number))
        return DROPEFFECT_NONE;
    return NameMenuAcceptsDrop(m_dropMode, number) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

LRESULT CMacroNameMenu::OnDropData(WPARAM info, LPARAM)
{
    auto* drop = reinterpret_cast<COleDropInfo*>(info);
    int number = 0;
    if (!drop || !ReadDroppedNumber(drop->m_pDataObject, &number))
        return FALSE;
    // A refused number is no drop: the drag source learns that nothing was taken.
    if (!NameMenuAcceptsDrop(m_dropMode, number))
        return FALSE;
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, m_dropMode == 1 ? WM_USER_BTN_DROP_FUNCTION : WM_USER_BTN_DROP_KEY,
                       static_cast<WPARAM>(number), m_number);
    return TRUE;
}

LRESULT CMacroNameMenu::OnDropDataEx(WPARAM, LPARAM)
{
    return static_cast<LRESULT>(static_cast<DROPEFFECT>(-1));
}
