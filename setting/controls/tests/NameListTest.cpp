// The drop-down name list: the popup's size from its picture and names, the messages each list mode posts,
// its drop answers, the list's key swallowing, the data-row text split and the disabled pattern.
#include "setting/controls/MacroNameMenu.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/RecordingParent.h"

#include <gtest/gtest.h>

namespace {

class NameListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetModuleFolder(SETTING_ART_FOLDER);
        for (int i = 0; i < 9; ++i) {
            CString name;
            name.Format(L"Preset %d", i);
            m_names.AddTail(name);
        }
    }
    // A popup as the page opens it: variant 0, placed under the drop-down, names set, created without parent.
    CMacroNameMenu* Open(int listMode, int count = 9)
    {
        while (m_names.GetCount() > count)
            m_names.RemoveTail();
        auto* popup = new CMacroNameMenu(&m_owner);
        popup->m_listMode = listMode;
        popup->m_x = 30;
        popup->m_y = 40;
        popup->m_names = &m_names;
        EXPECT_TRUE(popup->Create(IDD_MACRO_NAME_POPUP, nullptr));
        return popup;
    }
    static void Close(CMacroNameMenu* popup)
    {
        popup->DestroyWindow();
        delete popup;
    }
    wintest::CRecordingParent m_owner;
    CStringList m_names;
};

TEST_F(NameListTest, NineNamesShowSixRowsWithAScrollBar)
{
    CMacroNameMenu* popup = Open(2);
    RECT window;
    popup->GetWindowRect(&window);
    EXPECT_EQ(window.bottom - window.top, 98);
    EXPECT_EQ(window.right - window.left, 197);  // the width of button_menu_n.jpg
    EXPECT_EQ(popup->m_list.GetCount(), 9);
    EXPECT_EQ(popup->m_list.GetItemHeight(0), 16);
    EXPECT_TRUE(popup->m_list.GetStyle() & WS_VSCROLL);
    CString third;
    popup->m_list.GetText(2, third);
    EXPECT_STREQ(third, L"Preset 2");
    Close(popup);

    CMacroNameMenu* empty = Open(2, 0);
    empty->GetWindowRect(&window);
    EXPECT_EQ(window.bottom - window.top, 2);
    Close(empty);
}

TEST_F(NameListTest, EachListModePostsItsSelectionMessages)
{
    const struct
    {
        int mode;
        std::vector<UINT> posted;
    } cases[] = {
        {2, {WM_USER_MENU_SELECT, WM_USER_MENU_SELECT_ALT}},
        {3, {WM_USER_MENU_SELECT}},
        {-1, {WM_USER_MENU_SELECT_ALT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CMacroNameMenu* popup = Open(c.mode);
        m_owner.Take();
        // A click on the fourth row, as the user makes it.
        const LPARAM row = MAKELPARAM(10, 16 * 3 + 5);
        popup->m_list.SendMessage(WM_MOUSEMOVE, 0, row);
        popup->m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, row);
        popup->m_list.SendMessage(WM_LBUTTONUP, 0, row);
        std::vector<wintest::Received> got = m_owner.Take();
        std::vector<UINT> posted;
        for (const wintest::Received& r : got) {
            posted.push_back(r.message);
            EXPECT_EQ(r.wParam, 3u);
            EXPECT_EQ(r.lParam, 0);
        }
        EXPECT_EQ(posted, c.posted);
        EXPECT_TRUE(popup->IsWindowVisible() || popup->IsWindow());  // it stays until the owner closes it
        Close(popup);
    }
}

// A refused drop answered success, so the drag source believed the number was taken.
TEST_F(NameListTest, DropsAreAnsweredByModeAndRange)
{
    CMacroNameMenu* popup = Open(2);
    const struct
    {
        const char* name;
        int mode;
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {"mode 1 takes 9", 1, L"9", true},      {"mode 1 refuses 12", 1, L"12", false},
        {"mode 2 refuses 12", 2, L"12", false}, {"mode 2 takes 16", 2, L"16", true},
        {"mode -1 refuses", -1, L"3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popup->m_dropMode = c.mode;
        ctltest::CTextData data(ctltest::WideBytes(c.text));
        COleDropInfo info;
        info.m_pDataObject = data.Object();
        EXPECT_EQ(popup->SendMessage(WM_USER_OLE_DRAGOVER, reinterpret_cast<WPARAM>(&info)),
                  c.accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE);
        EXPECT_EQ(popup->SendMessage(WM_USER_OLE_DROP, reinterpret_cast<WPARAM>(&info)), c.accepted ? TRUE : FALSE);
    }
    Close(popup);
}

TEST_F(NameListTest, KeysAreKeptFromTheListUnlessAKeyPassWindowIsSet)
{
    CMacroNameMenu* popup = Open(2);
    MSG key = {popup->m_list.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {0, 0}};
    EXPECT_TRUE(popup->m_list.PreTranslateMessage(&key));
    key.message = WM_KEYUP;
    EXPECT_TRUE(popup->m_list.PreTranslateMessage(&key));
    popup->m_list.m_keyPass = m_owner.m_hWnd;
    EXPECT_FALSE(popup->m_list.PreTranslateMessage(&key));
    Close(popup);
}

// The disabled list rebuilt its brush at every colour request, leaking the old one.
TEST_F(NameListTest, DisabledPatternIsBuiltOnce)
{
    CMacroNameMenu* popup = Open(2);
    popup->m_list.EnableWindow(FALSE);
    HDC dc = GetDC(popup->m_list.m_hWnd);
    auto request = [&] {
        return popup->SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                  reinterpret_cast<LPARAM>(popup->m_list.m_hWnd));
    };
    wintest::CObjectCount count;
    LRESULT first = request();
    const size_t objects = count.Live().gdi;
    EXPECT_NE(first, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(request(), first);
    EXPECT_LE(count.Live().gdi, objects);
    BITMAP pattern = {};
    popup->m_list.m_pattern.GetBitmap(&pattern);
    EXPECT_EQ(pattern.bmWidth, 407);
    EXPECT_EQ(pattern.bmHeight, 28);
    ReleaseDC(popup->m_list.m_hWnd, dc);
    Close(popup);
}

// The row-text split read past the end of short texts.
TEST(NameListText, SplitsDataRowTextsWithinTheirLength)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* number;
    } delays[] = {
        {L"Delay time 250MS", L"250"},
        {L"Delay time 250", L""},
        {L"Delay time", L""},
        {L"Delay", L""},
    };
    for (const auto& d : delays)
        EXPECT_STREQ(DelayNumber(d.text), d.number) << std::wstring(d.text).size();
    const struct
    {
        const wchar_t* text;
        const wchar_t* before;
        const wchar_t* from;
    } moves[] = {
        {L"Absolute X:10 Y:20", L"X:10 ", L"Y:20"},
        {L"Relative X:5", L"", L"X:5"},
        {L"Relative", L"", L""},
    };
    for (const auto& m : moves) {
        CString before, from;
        SplitMoveText(m.text, &before, &from);
        EXPECT_STREQ(before, m.before);
        EXPECT_STREQ(from, m.from);
    }
}

}  // namespace
