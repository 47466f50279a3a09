// Common controls through the class library: custom draw reflected to the list control and to its header,
// tooltips and image lists.
#include "classlib/CommonControls.h"
#include "classlib/Gdi.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const UINT kListId = 40;

// A parent that would handle the list's custom draw itself: reflection must reach the list first.
class CListParent : public CWnd
{
public:
    int m_parentCustomDraws = 0;
    BOOL CreateParent()
    {
        return CreateEx(0, nullptr, L"list parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr);
    }

protected:
    void OnListCustomDraw(NMHDR*, LRESULT* result)
    {
        ++m_parentCustomDraws;
        *result = CDRF_DODEFAULT;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListParent, CWnd)
ON_NOTIFY(NM_CUSTOMDRAW, kListId, OnListCustomDraw)
END_MESSAGE_MAP()

class CDrawnList : public CListCtrl
{
public:
    int m_prepaints = 0, m_items = 0, m_subItems = 0;

protected:
    void OnCustomDraw(NMHDR* header, LRESULT* result)
    {
        auto draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            ++m_prepaints;
            *result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            ++m_items;
            *result = CDRF_NOTIFYSUBITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            ++m_subItems;
            *result = CDRF_DODEFAULT;
            break;
        default:
            *result = CDRF_DODEFAULT;
            break;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawnList, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

class CDrawnHeader : public CHeaderCtrl
{
public:
    int m_customDraws = 0;

protected:
    void OnCustomDraw(NMHDR*, LRESULT* result)
    {
        ++m_customDraws;
        *result = CDRF_DODEFAULT;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawnHeader, CHeaderCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

TEST(CommonControlsTest, CustomDrawIsReflectedToTheListAndToItsHeader)
{
    CListParent parent;
    ASSERT_TRUE(parent.CreateParent());
    CDrawnList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, kListId));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, L"Value", LVCFMT_LEFT, 100);
    ASSERT_EQ(list.InsertItem(0, L"first"), 0);
    list.SetItemText(0, 1, L"one");
    list.SetItemData(0, 1234);
    EXPECT_EQ(list.GetItemText(0, 1), CString(L"one"));
    EXPECT_EQ(list.GetItemData(0), 1234u);

    CDrawnHeader header;
    ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
    EXPECT_EQ(list.GetHeaderCtrl(), &header);
    EXPECT_EQ(header.GetItemCount(), 2);

    list.Invalidate();
    list.UpdateWindow();
    header.Invalidate();
    header.UpdateWindow();
    EXPECT_GT(list.m_prepaints, 0);
    EXPECT_GT(list.m_items, 0);
    EXPECT_GE(list.m_subItems, 2);
    EXPECT_GT(header.m_customDraws, 0);
    EXPECT_EQ(parent.m_parentCustomDraws, 0);
    parent.DestroyWindow();
    EXPECT_EQ(header.m_hWnd, nullptr);
}

// The record sizes the tooltip receives, per tool message.
std::vector<std::pair<UINT, UINT>> g_toolInfoSizes;
WNDPROC g_tipProcedure = nullptr;

LRESULT CALLBACK RecordToolInfoSize(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TTM_ADDTOOLW || message == TTM_DELTOOLW || message == TTM_UPDATETIPTEXTW
        || message == TTM_NEWTOOLRECTW)
        g_toolInfoSizes.emplace_back(message, reinterpret_cast<const TTTOOLINFOW*>(lParam)->cbSize);
    return ::CallWindowProcW(g_tipProcedure, wnd, message, wParam, lParam);
}

// Wine takes a record of any size; version 5 of Windows' common controls refuses the 72-byte full record,
// and every tooltip of a host without a 6.0 manifest was lost.
TEST(CommonControlsTest, ToolTipToolsAndTexts)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"tip owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    g_toolInfoSizes.clear();
    g_tipProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(tip.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordToolInfoSize)));
    ASSERT_TRUE(tip.AddTool(&owner, L"whole window"));
    CRect area(0, 0, 50, 50);
    ASSERT_TRUE(tip.AddTool(&owner, L"corner", &area, 1));
    EXPECT_EQ(tip.GetToolCount(), 2);
    tip.UpdateTipText(L"renamed", &owner, 1);
    CRect moved(0, 0, 40, 40);
    tip.SetToolRect(&owner, 1, &moved);

    WCHAR text[32] = {};
    TTTOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = owner.m_hWnd;
    info.uId = 1;
    info.lpszText = text;
    tip.SendMessage(TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"renamed");
    tip.DelTool(&owner, 1);
    EXPECT_EQ(tip.GetToolCount(), 1);
    const UINT v2 = 64;  // the record up to lParam, on x64
    const std::vector<std::pair<UINT, UINT>> expected = {
        {TTM_ADDTOOLW, v2}, {TTM_ADDTOOLW, v2}, {TTM_UPDATETIPTEXTW, v2}, {TTM_NEWTOOLRECTW, v2}, {TTM_DELTOOLW, v2},
    };
    EXPECT_EQ(g_toolInfoSizes, expected);
    ::SetWindowLongPtrW(tip.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_tipProcedure));
    tip.DestroyWindow();
    owner.DestroyWindow();
}

TEST(CommonControlsTest, ImageListAddsMaskedBitmapsAndDrags)
{
    CImageList images;
    ASSERT_TRUE(images.Create(20, 10, ILC_COLOR24 | ILC_MASK, 1, 1));
    HDC dc = ::GetDC(nullptr);
    CBitmap picture;
    ASSERT_TRUE(picture.Attach(::CreateCompatibleBitmap(dc, 20, 10)));
    ::ReleaseDC(nullptr, dc);
    EXPECT_EQ(images.Add(&picture, RGB(1, 2, 3)), 0);
    EXPECT_EQ(images.GetImageCount(), 1);
    int cx = 0, cy = 0;
    EXPECT_TRUE(images.GetIconSize(&cx, &cy));
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, 10);
    EXPECT_TRUE(images.BeginDrag(0, CPoint(0, 0)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(5, 5)));
    CImageList::EndDrag();
}

}  // namespace
