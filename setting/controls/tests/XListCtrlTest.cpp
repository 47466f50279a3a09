// The card list and its header: card labels, custom-drawn cards in 180-pixel rows, click selection and its
// messages, the delayed frame, the held button, hover frames, marked cells, and the header's item records
// and painting.
#include "setting/controls/XListCtrlEx.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/store/ProfileRecords.h"
#include "tools/wintest/RecordingParent.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

TEST(CardLabel, ShowsTheIndexAsThreeDigits)
{
    const struct
    {
        int index;
        const wchar_t* label;
    } cases[] = {{0, L"GP:000"}, {7, L"GP:007"}, {42, L"GP:042"}, {123, L"GP:123"}};
    for (const auto& c : cases)
        EXPECT_STREQ(CardLabel(c.index), c.label) << c.index;
}

const COLORREF kFrameA = RGB(10, 90, 10), kFrameB = RGB(90, 10, 90), kLed = RGB(0, 120, 255);

class XListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_nProfileListCount = 3;
        for (int i = 0; i < 3; ++i) {
            g_ProfileList[i] = {};
            g_ProfileList[i].index = i;
            g_ProfileList[i].LedColor = static_cast<int>(kLed);
            wsprintfW(g_ProfileList[i].ProfileName, L"Card %d", i);
        }
        m_pictureA.Attach(ctltest::MakeBitmap(180, 160, [](int, int) { return kFrameA; }));
        m_pictureB.Attach(ctltest::MakeBitmap(180, 160, [](int, int) { return kFrameB; }));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                                  CRect(0, 0, 640, 200), &m_parent, 4096));
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        m_rows.Create(20, 180, ILC_COLOR16 | ILC_MASK, 0, 0);
        m_list.SetImageList(&m_rows, LVSIL_SMALL);
        m_list.m_mode = 1;
        m_list.m_notifyWindow = m_parent.m_hWnd;
        for (int c = 0; c < 3; ++c)
            m_list.InsertColumn(c, L"", LVCFMT_LEFT, 200);
        ASSERT_EQ(m_list.InsertRow(0, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
        auto* cells = reinterpret_cast<_XLISTCELL*>(m_list.GetItemData(0));
        for (int c = 0; c < 3; ++c) {
            cells[c].pictureA = &m_pictureA;
            cells[c].pictureB = &m_pictureB;
        }
        m_parent.Take();
    }
    void TearDown() override
    {
        m_list.DestroyWindow();
        g_nProfileListCount = 0;
    }

    // A press and release in the middle of a card.
    void Click(int column)
    {
        CRect cell;
        ASSERT_TRUE(m_list.GetCellRect(0, column, cell));
        PostMessageW(m_list.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 100, cell.top + 90));
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 100, cell.top + 90));
        wintest::DrainMessages();
    }

    // A pixel of the list's client area as it is now, frames drawn outside painting included.
    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(m_list.m_hWnd);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(m_list.m_hWnd, dc);
        return colour;
    }
    CRect Cell(int column)
    {
        CRect cell;
        EXPECT_TRUE(m_list.GetCellRect(0, column, cell));
        return cell;
    }

    wintest::CRecordingParent m_parent{700, 260};
    CXListCtrlEx m_list;
    CImageList m_rows;
    CBitmap m_pictureA, m_pictureB;
};

TEST_F(XListCtrlTest, CardsAreCustomDrawnInRowsOf180Pixels)
{
    EXPECT_FALSE(m_list.GetStyle() & LVS_OWNERDRAWFIXED);
    CRect row;
    ASSERT_TRUE(m_list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.Height(), 180 + 1);  // the image list's height and the list's one-pixel padding
    CRect first, second;
    ASSERT_TRUE(m_list.GetCellRect(0, 0, first));
    ASSERT_TRUE(m_list.GetCellRect(0, 1, second));
    EXPECT_EQ(first.right, second.left);  // column 0 ends where column 1 starts
    EXPECT_FALSE(m_list.GetCellRect(0, 3, first));
    EXPECT_FALSE(m_list.GetCellRect(1, 0, first));

    m_parent.ShowWindow(SW_SHOWNOACTIVATE);
    m_list.SelectCell(1, 0, TRUE);
    // Picture A frames an unselected card, B the selected one; the profile's colour strip on top.
    EXPECT_EQ(ctltest::ClientPixel(m_list.m_hWnd, first.left + 15, first.top + 60), kFrameA);
    EXPECT_EQ(ctltest::ClientPixel(m_list.m_hWnd, second.left + 15, second.top + 60), kFrameB);
    EXPECT_EQ(ctltest::ClientPixel(m_list.m_hWnd, first.left + 130, first.top + 25), kLed);
    EXPECT_EQ(ctltest::ClientPixel(m_list.m_hWnd, first.left + 5, first.top + 5), RGB(0, 0, 0));
    m_parent.ShowWindow(SW_HIDE);
}

TEST_F(XListCtrlTest, ClicksSelectAndClearAndTheFrameFollows)
{
    Click(1);
    auto clicks = m_parent.TakeOf(WM_USER_XLIST_CELL_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].wParam, 0u);
    EXPECT_EQ(clicks[0].lParam, 1);
    EXPECT_EQ(m_list.m_currentColumn, 1);

    Click(1);
    clicks = m_parent.TakeOf(WM_USER_XLIST_CELL_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(static_cast<int>(clicks[0].wParam), -1);
    EXPECT_EQ(clicks[0].lParam, -1);
    EXPECT_EQ(m_list.m_currentColumn, -1);
    EXPECT_EQ(m_list.m_currentRow, -1);

    // Below the row: swallowed, nothing reported.
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 195));
    EXPECT_TRUE(m_parent.TakeOf(WM_USER_XLIST_CELL_CLICK).empty());
}

TEST_F(XListCtrlTest, TheSelectedCardGetsItsOrangeFrameAfterTheDelay)
{
    m_parent.ShowWindow(SW_SHOWNOACTIVATE);
    CRect cell;
    ASSERT_TRUE(m_list.GetCellRect(0, 2, cell));
    const int x = cell.left + 10, y = cell.top + 100;  // on the inset's left edge
    ctltest::ClientPixel(m_list.m_hWnd, x, y);
    Click(2);
    EXPECT_TRUE(wintest::WaitFor([&] { return Pixel(x, y) == RGB(236, 108, 0); }, 2000));
    m_parent.ShowWindow(SW_HIDE);
}

// Hover in the profile strip: inside a card's inset it gets the grey frame and the others lose theirs; on a
// card's margin every frame is drawn again, the selected one orange, and nothing is hovered.
TEST_F(XListCtrlTest, HoverFramesFollowThePointer)
{
    const COLORREF grey = RGB(181, 181, 181), orange = RGB(236, 108, 0), black = RGB(0, 0, 0);
    m_parent.ShowWindow(SW_SHOWNOACTIVATE);
    ctltest::ClientPixel(m_list.m_hWnd, 0, 0);
    m_list.m_currentColumn = 2;
    g_nXListHoverColumn = -1;
    // The inset's right edge lies beside the frame picture, on the cell's black fill.
    auto rightEdge = [&](int column) { return Pixel(Cell(column).right - 5, Cell(column).top + 100); };
    auto move = [&](int x, int y) { m_list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };

    move(Cell(1).left + 100, Cell(1).top + 90);
    EXPECT_EQ(g_nXListHoverColumn, 1);
    EXPECT_EQ(rightEdge(1), grey);
    EXPECT_EQ(rightEdge(0), black);
    EXPECT_EQ(rightEdge(2), black);  // the selected card keeps what it had

    move(Cell(0).left + 100, Cell(0).top + 90);
    EXPECT_EQ(g_nXListHoverColumn, 0);
    EXPECT_EQ(rightEdge(0), grey);
    EXPECT_EQ(rightEdge(1), black);

    move(Cell(0).left + 5, Cell(0).top + 90);  // the margin left of card 0's inset
    EXPECT_EQ(g_nXListHoverColumn, -1);
    EXPECT_EQ(rightEdge(0), black);
    EXPECT_EQ(rightEdge(1), black);
    EXPECT_EQ(rightEdge(2), orange);
    m_parent.ShowWindow(SW_HIDE);
}

// Mode 2 toggles one marked cell: a click marks it with the light orange frame shortly after, a click on
// another cell moves the mark, a second click on the marked cell clears it and the list is repainted.
TEST_F(XListCtrlTest, ModeTwoMarksAndClearsACell)
{
    const COLORREF marked = RGB(255, 120, 0), black = RGB(0, 0, 0);
    m_list.m_mode = 2;
    m_parent.ShowWindow(SW_SHOWNOACTIVATE);
    ctltest::ClientPixel(m_list.m_hWnd, 0, 0);
    // The marked frame's right edge, one pixel inside the cell.
    auto markEdge = [&](int column) { return Pixel(Cell(column).right - 1, Cell(column).top + 100); };
    auto click = [&](int column, int row, int reported) {
        Click(column);
        const auto clicks = m_parent.TakeOf(WM_USER_XLIST_CELL_CLICK);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(static_cast<int>(clicks[0].wParam), row);
        EXPECT_EQ(static_cast<int>(clicks[0].lParam), reported);
    };

    click(1, 0, 1);
    EXPECT_EQ(m_list.m_currentColumn, 1);
    EXPECT_EQ(m_list.m_toggleColumn, 1);
    EXPECT_TRUE(wintest::WaitFor([&] { return markEdge(1) == marked; }, 2000));

    click(2, 0, 2);
    EXPECT_TRUE(wintest::WaitFor([&] { return markEdge(2) == marked && markEdge(1) == black; }, 2000));

    click(2, -1, -1);
    EXPECT_EQ(m_list.m_toggleRow, -1);
    EXPECT_EQ(m_list.m_toggleColumn, -1);
    EXPECT_TRUE(wintest::WaitFor([&] { return markEdge(2) == black; }, 2000));
    // Cleared for good: no frame comes back.
    EXPECT_FALSE(wintest::WaitFor([&] { return markEdge(2) == marked; }, 300));
    m_parent.ShowWindow(SW_HIDE);
}

TEST_F(XListCtrlTest, AButtonHeldPastTheWaitIsRemembered)
{
    CRect cell;
    ASSERT_TRUE(m_list.GetCellRect(0, 0, cell));
    Click(0);
    EXPECT_EQ(m_list.m_buttonHeld, 0);
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 100, cell.top + 90));
    EXPECT_EQ(m_list.m_buttonHeld, 1);
    m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 100, cell.top + 90));
    m_list.DeleteAllRows();
    EXPECT_EQ(m_list.m_buttonHeld, 0);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(XListCtrlTest, TheHeaderKeepsARecordPerItemAndFlipsImagesOnColumnClicks)
{
    ASSERT_TRUE(m_list.m_headerAttached);
    EXPECT_EQ(m_list.m_header.GetExtensionCount(), 3);
    m_list.DeleteColumn(1);
    EXPECT_EQ(m_list.m_header.GetExtensionCount(), 2);
    m_list.m_header.SendMessage(HDM_DELETEITEM, 7);
    EXPECT_EQ(m_list.m_header.GetExtensionCount(), 2);
    EXPECT_EQ(m_list.m_header.m_extensions[0].nImage, -1);

    NMLISTVIEW click = {};
    click.hdr.hwndFrom = m_list.m_hWnd;
    click.hdr.idFrom = 4096;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = 1;
    auto image = [this] {
        HDITEMW item = {};
        item.mask = HDI_IMAGE;
        m_list.m_header.GetItem(1, &item);
        return item.iImage;
    };
    for (int expected : {1, 0, 1}) {
        m_parent.SendMessage(WM_NOTIFY, 4096, reinterpret_cast<LPARAM>(&click));
        EXPECT_EQ(image(), expected);
    }
}

// The header paints itself: its face, each item's text in blue and bitmap at the right, the dividers between
// items and a 3D frame as wide as the items.
TEST_F(XListCtrlTest, TheHeaderPaintsItsItems)
{
    const COLORREF face = RGB(40, 40, 40), shadow = RGB(200, 0, 0), highlight = RGB(0, 200, 0);
    const COLORREF blue = RGB(0, 0, 255), picture = RGB(250, 200, 0);
    CXListCtrlEx headed;
    ASSERT_TRUE(headed.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 640, 200), &m_parent, 4097));
    headed.InsertColumn(0, L"WWWW", LVCFMT_LEFT, 200);
    headed.InsertColumn(1, L"WWWW", LVCFMT_LEFT, 200);
    CBitmap bitmap;
    bitmap.Attach(ctltest::MakeBitmap(10, 10, [&](int, int) { return picture; }));
    HDITEMW item = {};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    headed.m_header.GetItem(1, &item);
    item.fmt |= HDF_BITMAP;
    item.hbm = static_cast<HBITMAP>(bitmap.m_hObject);
    headed.m_header.SetItem(1, &item);
    headed.m_header.m_face = face;
    headed.m_header.m_shadow = shadow;
    headed.m_header.m_highlight = highlight;
    m_parent.ShowWindow(SW_SHOWNOACTIVATE);

    const HWND header = headed.m_header.m_hWnd;
    CRect client;
    headed.m_header.GetClientRect(&client);
    ASSERT_GT(client.Height(), 8);
    const int middle = client.Height() / 2;
    EXPECT_EQ(ctltest::ClientPixel(header, 30, middle), face);
    EXPECT_EQ(ctltest::ClientPixel(header, 199, middle), shadow);  // the divider after item 0
    EXPECT_EQ(ctltest::ClientPixel(header, 200, middle), highlight);
    EXPECT_EQ(ctltest::ClientPixel(header, 10, 0), highlight);     // the frame's top edge
    EXPECT_EQ(ctltest::ClientPixel(header, 399, middle), shadow);  // and its right edge
    EXPECT_EQ(ctltest::ClientPixel(header, 500, 0), face);         // beyond the items: no frame
    // The bitmap ends one spacing inside item 1's right edge.
    EXPECT_EQ(ctltest::ClientPixel(header, 400 - 6 - 5, middle), picture);
    bool textBlue = false;
    HDC dc = GetDC(header);
    for (int x = 60; x < 140 && !textBlue; ++x)
        for (int y = 2; y < client.Height() - 2 && !textBlue; ++y)
            textBlue = GetPixel(dc, x, y) == blue;
    ReleaseDC(header, dc);
    EXPECT_TRUE(textBlue);
    m_parent.ShowWindow(SW_HIDE);
    headed.DestroyWindow();
}

}  // namespace
