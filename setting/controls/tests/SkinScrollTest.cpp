// The skinned scroll bar: geometry and hit-testing as tables, the bar's notifications, hooking a list view.
#include "setting/controls/SkinScrollWnd.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/page/resource.h"
#include "tools/wintest/RecordingParent.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

SkinScrollState Bar(int length, int nMin, int nMax, UINT page, int pos, int track = -1)
{
    return SkinScrollState{length, 22, nMin, nMax, page, pos, track};
}

TEST(SkinScrollGeometry, PartsAlongTheBar)
{
    struct Case
    {
        const char* name;
        SkinScrollState state;
        int arrow, start, length;
    };
    const Case cases[] = {
        {"top", Bar(200, 0, 99, 10, 0), 22, 22, 15},
        {"bottom", Bar(200, 0, 99, 10, 90), 22, 163, 15},
        {"track position wins", Bar(200, 0, 99, 10, 0, 90), 22, 163, 15},
        {"short thumb raised to 12", Bar(200, 0, 99, 1, 0), 22, 22, 12},
        {"inner length below 12: no thumb", Bar(50, 0, 99, 10, 0), 22, 22, 0},
        {"nothing to scroll: thumb centred, none drawn", Bar(200, 0, 9, 10, 0), 22, 100, 0},
        {"empty range: no division by zero", Bar(200, 0, -1, 0, 0), 22, 100, 0},
        {"no inner length: arrows take half each", Bar(40, 0, 99, 10, 0), 20, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinScrollLayout layout = LayOutSkinScroll(c.state);
        EXPECT_EQ(layout.arrow, c.arrow);
        EXPECT_EQ(layout.thumbStart, c.start);
        EXPECT_EQ(layout.thumbLength, c.length);
    }
}

// The frame around a 300 x 200 client with 17-pixel system bars and a 22-pixel skin: the client grows by
// 17 - 22 = -5 on each bar's side and the bars stand beside it.
TEST(SkinScrollGeometry, FrameLayoutAroundTheControl)
{
    struct Case
    {
        const char* name;
        bool vertical, horizontal, left;
        RECT client, verticalBar, horizontalBar;
        int corner;
    };
    const RECT none = {};
    const Case cases[] = {
        {"no bars", false, false, false, {0, 0, 300, 200}, none, none, 0},
        {"vertical on the right", true, false, false, {0, 0, 295, 200}, {295, 0, 317, 200}, none, 0},
        {"vertical on the left", true, false, true, {5, 0, 300, 200}, {-17, 0, 5, 200}, none, 0},
        {"horizontal", false, true, false, {0, 0, 300, 195}, none, {0, 195, 300, 217}, 0},
        {"both, corner bottom right", true, true, false, {0, 0, 295, 195}, {295, 0, 317, 195}, {0, 195, 295, 217}, 2},
        {"both, corner bottom left", true, true, true, {5, 0, 300, 195}, {-17, 0, 5, 195}, {5, 195, 300, 217}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkinScrollFrameLayout l =
            LayOutSkinScrollFrame(RECT{0, 0, 300, 200}, c.vertical, c.horizontal, c.left, 22, 17);
        EXPECT_TRUE(EqualRect(&l.client, &c.client));
        EXPECT_EQ(l.vertical, c.vertical);
        EXPECT_EQ(l.horizontal, c.horizontal);
        if (c.vertical) {
            EXPECT_TRUE(EqualRect(&l.verticalBar, &c.verticalBar));
        }
        if (c.horizontal) {
            EXPECT_TRUE(EqualRect(&l.horizontalBar, &c.horizontalBar));
        }
        EXPECT_EQ(l.corner, c.corner);
    }
}

TEST(SkinScrollGeometry, HitTestAndDragPositions)
{
    const SkinScrollState top = Bar(200, 0, 99, 10, 0), middle = Bar(200, 0, 99, 10, 50);
    const struct
    {
        const SkinScrollState* state;
        int along, part;
    } hits[] = {
        {&top, -1, PART_NONE},       {&top, 0, PART_LINE_UP},     {&top, 21, PART_LINE_UP},
        {&top, 22, PART_THUMB},      {&top, 37, PART_PAGE_DOWN},  {&top, 177, PART_PAGE_DOWN},
        {&top, 178, PART_LINE_DOWN}, {&top, 199, PART_LINE_DOWN}, {&middle, 50, PART_PAGE_UP},
        {&middle, 100, PART_THUMB},
    };
    for (const auto& h : hits)
        EXPECT_EQ(SkinScrollHitTest(*h.state, h.along), h.part) << "at " << h.along;
    const struct
    {
        int offset, position;
    } drags[] = {{0, 0}, {141, 90}, {1000, 90}, {-50, 0}, {70, 44}};
    for (const auto& d : drags)
        EXPECT_EQ(SkinScrollDragPosition(top, 0, d.offset), d.position) << "offset " << d.offset;
    EXPECT_EQ(SkinScrollDragPosition(Bar(200, 0, -1, 0, 0), 0, 30), 0);
    RECT cell = SkinScrollCell(PART_THUMB, 1, true, 22, 27);
    EXPECT_EQ(cell.left, 6 * 22);
    EXPECT_EQ(cell.top, 27);
}

class SkinScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_skin.LoadBitmap(IDB_SCROLL_SKIN)); }
    CBitmap m_skin;
    wintest::CRecordingParent m_parent;
};

TEST_F(SkinScrollBarTest, PressesSendTheirCodesOnce)
{
    CSkinScrollBar vertical, horizontal;
    ASSERT_TRUE(vertical.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 10, 200), &m_parent, 101));
    ASSERT_TRUE(horizontal.Create(WS_CHILD | SBS_HORZ, CRect(30, 0, 230, 10), &m_parent, 100));
    for (CSkinScrollBar* bar : {&vertical, &horizontal}) {
        bar->SetSkinBitmap(m_skin);
        SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 99, 10, 0, 0};
        bar->SetScrollInfo(&info, TRUE);
    }
    RECT placed;
    vertical.GetClientRect(&placed);
    EXPECT_EQ(placed.right, 22);  // bitmap 211 makes bars 22 thick
    m_parent.Take();

    const struct
    {
        const char* name;
        CSkinScrollBar* bar;
        CPoint point;
        std::vector<WORD> codes;
    } cases[] = {
        {"vertical down arrow", &vertical, CPoint(5, 190), {SB_LINEDOWN}},
        {"vertical page down", &vertical, CPoint(5, 100), {SB_PAGEDOWN}},
        {"vertical thumb sends nothing until it moves", &vertical, CPoint(5, 25), {}},
        {"horizontal right arrow", &horizontal, CPoint(195, 5), {SB_LINEDOWN}},
        {"horizontal page area", &horizontal, CPoint(100, 5), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.point.x, c.point.y));
        c.bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.point.x, c.point.y));  // swallowed
        c.bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.point.x, c.point.y));
        std::vector<wintest::Received> got = m_parent.Take();
        std::vector<WORD> codes;
        for (const wintest::Received& r : got)
            if (r.message == WM_VSCROLL || r.message == WM_HSCROLL)
                codes.push_back(LOWORD(r.wParam));
        if (c.bar == &vertical && c.point.y == 25)
            EXPECT_EQ(codes, std::vector<WORD>({SB_THUMBPOSITION}));  // the release ends the drag
        else
            EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(SkinScrollBarTest, ArrowRepeatsUntilTheEndAndTheThumbDragStaysInRange)
{
    CSkinScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 10, 200), &m_parent, 101));
    bar.SetSkinBitmap(m_skin);
    SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 99, 10, 88, 0};
    bar.SetScrollInfo(&info, TRUE);
    m_parent.Take();
    auto codes = [this] {
        std::vector<int> got;
        for (const wintest::Received& r : m_parent.TakeOf(WM_VSCROLL))
            got.push_back(LOWORD(r.wParam));
        return got;
    };
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 190));
    bar.SendMessage(WM_TIMER, 200);  // the first repeat, then the fast timer
    bar.SendMessage(WM_TIMER, 100);
    EXPECT_EQ(codes(), std::vector<int>({SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    info.nPos = 99;  // the owner reached the end
    bar.SetScrollInfo(&info, FALSE);
    bar.SendMessage(WM_TIMER, 100);
    EXPECT_TRUE(codes().empty());
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 190));

    info.nPos = 0;
    bar.SetScrollInfo(&info, FALSE);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 25));  // on the thumb
    std::vector<int> positions;
    for (int y : {60, 400, -300}) {
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
        for (const wintest::Received& r : m_parent.TakeOf(WM_VSCROLL)) {
            EXPECT_EQ(LOWORD(r.wParam), SB_THUMBTRACK);
            positions.push_back(HIWORD(r.wParam));
        }
    }
    EXPECT_EQ(positions, std::vector<int>({22, 90, 0}));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, -300));
    std::vector<wintest::Received> end = m_parent.TakeOf(WM_VSCROLL);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(LOWORD(end[0].wParam), SB_THUMBPOSITION);
}

HWND MakeListView(HWND parent, int id)
{
    HWND list =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10, 200, 150,
                        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    ListView_InsertColumn(list, 0, &column);
    for (int i = 0; i < 50; ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(L"row");
        ListView_InsertItem(list, &item);
    }
    return list;
}

TEST_F(SkinScrollBarTest, HooksAndUnhooksAListView)
{
    HWND list = MakeListView(m_parent.m_hWnd, 77);
    ASSERT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
    auto* frame = new CSkinScrollWnd;
    ASSERT_TRUE(frame->HookControl(list, m_skin));
    m_parent.Take();
    HWND found = GetDlgItem(m_parent.m_hWnd, 77);
    EXPECT_EQ(found, frame->m_hWnd);
    WCHAR text[32] = {};
    GetWindowTextW(GetParent(list), text, 32);
    EXPECT_STREQ(text, L"LIMIT");
    EXPECT_FALSE(GetWindowLongPtrW(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);  // moved to the frame
    EXPECT_TRUE(frame->m_vertical.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(frame->m_horizontal.GetStyle() & WS_VISIBLE);
    RECT bar;
    frame->m_vertical.GetClientRect(&bar);
    EXPECT_EQ(bar.right, 22);
    // The skinned bar takes the control's scroll state when the control erases its background.
    HDC dc = GetDC(list);
    SendMessageW(list, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(list, dc);
    SCROLLINFO own = {sizeof(own), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &own);
    EXPECT_EQ(frame->m_vertical.Info().nMax, own.nMax);
    EXPECT_EQ(frame->m_vertical.Info().nPage, own.nPage);
    EXPECT_GT(own.nMax, 0);

    EXPECT_TRUE(UnhookSkinScroll(list));
    EXPECT_EQ(GetParent(list), m_parent.m_hWnd);
    EXPECT_EQ(GetDlgItem(m_parent.m_hWnd, 77), list);
    EXPECT_TRUE(UnhookSkinScroll(list));  // never hooked now: nothing happens
    DestroyWindow(list);
}

// The fallback unhook at the control's WM_DESTROY destroyed a frame already being destroyed.
TEST_F(SkinScrollBarTest, DestroyingTheParentOfAHookedControlIsSafe)
{
    {
        wintest::CRecordingParent parent;
        HWND list = MakeListView(parent.m_hWnd, 78);
        (new CSkinScrollWnd)->HookControl(list, m_skin);
        parent.DestroyWindow();
        EXPECT_FALSE(IsWindow(list));
    }
    HWND list = MakeListView(m_parent.m_hWnd, 79);
    (new CSkinScrollWnd)->HookControl(list, m_skin);
    DestroyWindow(list);  // the control unhooks itself
    EXPECT_EQ(GetDlgItem(m_parent.m_hWnd, 79), nullptr);
}

}  // namespace
