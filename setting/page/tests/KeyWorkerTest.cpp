// The key-assignment worker on the page under a test host window, its dialogs answered by the test: the
// assignments by code, the drops and drags of numbers, the slot frames and the key sub-views.
#include "setting/page/DTCfgDlg.h"
#include "setting/page/KeyWorker.h"
#include "setting/page/SettingExports.h"
#include "setting/page/tests/TestStore.h"
#include "setting/store/ProfileStore.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

BOOL OpenNothing(LPCWSTR)
{
    return TRUE;
}

const BYTE kCtrlA[KEY_EVENT_BYTES] = {0x80, 5, 0xE0, 0x80, 5, 0x04, 0x00, 5, 0x04, 0x00, 5, 0xE0};

// Answers the worker's dialogs as scripted and records what they were opened with.
class CAnswers : public CKeyAssignDialogs
{
public:
    INT_PTR AskNumber(CWnd* parent, const CString&, int& value) override
    {
        asked.push_back("number");
        parents.push_back(parent);
        value = number;
        return result;
    }
    INT_PTR AskProgram(CWnd* parent, CString& programPath, CString& picturePath) override
    {
        asked.push_back("program");
        parents.push_back(parent);
        programPath = program;
        picturePath = picture;
        return result;
    }
    INT_PTR AskKeys(CWnd* parent, CKeyCapture& keys) override
    {
        asked.push_back("keys");
        parents.push_back(parent);
        startOtherKey = keys.m_byOtherKey;
        startCount = keys.m_nKeyCount;
        std::memcpy(startData, keys.m_KeyData, sizeof(startData));
        keys.m_nKeyCount = keyCount;
        std::memcpy(keys.m_KeyData, kCtrlA, sizeof(kCtrlA));
        return result;
    }

    INT_PTR result = IDOK;
    int number = 17;
    CString program, picture;
    int keyCount = 2;
    std::vector<std::string> asked;
    std::vector<CWnd*> parents;
    int startOtherKey = -1, startCount = -1;
    BYTE startData[KEY_EVENT_BYTES] = {};
};

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message == WM_NCLBUTTONDOWN)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

class KeyWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = wintest::CreateMessageWindow(L"KeyWorkerTestHost", HostProc, L"host");
        SetKeyAssignDialogs(&m_answers);
        InitialPageInfo(m_host);
        m_page = CurrentPage();
        ASSERT_NE(m_page, nullptr);
        wintest::DrainMessages();
        g_SettingBlock.profile.KeyAssign[1].parameter = 99;
    }
    void TearDown() override
    {
        UnIntialPageInfo();
        SetKeyAssignDialogs(nullptr);
        DestroyWindow(m_host);
    }
    _KeyAssignInfo& Slot(int slot) { return g_SettingBlock.profile.KeyAssign[slot]; }
    // The page on the screen, its key slot 3 given a place.
    void ShowPage()
    {
        SetWindowPos(m_host, HWND_TOPMOST, 0, 0, 800, 600, SWP_SHOWWINDOW);
        m_page->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
        m_page->m_keySlotRects[3] = CRect(100, 100, 160, 160);
        m_page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        wintest::DrainMessages();
    }
    COLORREF Pixel(int x, int y)
    {
        HDC dc = ::GetDC(m_page->m_hWnd);
        const COLORREF colour = GetPixel(dc, x, y);
        ::ReleaseDC(m_page->m_hWnd, dc);
        return colour;
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        m_page->PostMessage(message, wParam, lParam);
        wintest::DrainMessages();
    }

    CTestStore m_store{L"keyworker", OpenNothing};
    CAnswers m_answers;
    HWND m_host = nullptr;
    CDTCfgDlg* m_page = nullptr;
};

TEST_F(KeyWorkerTest, AssignsByCodeAskingTheDialogsWhereTheCodeNeedsThem)
{
    const std::wstring longPath = L"C:\\" + std::wstring(257, L'p');
    const struct
    {
        const char* name;
        int code, extra;
        INT_PTR answer;
        LPCWSTR program;
        const char* asked;  // "" for no dialog
        int type, parameter;
        LPCWSTR storedProgram;
    } cases[] = {
        {"plain code", 51, 0, IDOK, L"", "", 51, 99, L""},
        {"code outside the list", 77, 0, IDOK, L"", "", 77, 99, L""},
        {"56 with ')'", 56, 41, IDOK, L"", "", 56, 3, L""},
        {"56 with '*'", 56, 42, IDOK, L"", "", 56, 5, L""},
        {"56 with '+' asks a number", 56, 43, IDOK, L"", "number", 56, 17, L""},
        {"56 with '+' cancelled", 56, 43, IDCANCEL, L"", "number", 56, 99, L""},
        {"56 with another extra", 56, 44, IDOK, L"", "", 56, 99, L""},
        {"57 confirmed", 57, 0, IDOK, L"C:\\Games\\run.exe", "program", 57, 99, L"C:\\Games\\run.exe"},
        {"57 cancelled", 57, 0, IDCANCEL, L"C:\\Games\\run.exe", "program", 9, 99, L""},
        {"57 without a program", 57, 0, IDOK, L"", "program", 9, 99, L""},
        {"57 with a path the field cannot hold", 57, 0, IDOK, L"", "program", 9, 99, L""},
        {"macro", 200, 5, IDOK, L"", "", 200, 99, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slot(1).type = 9;
        Slot(1).parameter = 99;
        wcscpy_s(Slot(1).macroName, L"Macro A");
        std::memset(Slot(1).programPath, 0, sizeof(Slot(1).programPath));
        std::memset(Slot(1).picturePath, 0, sizeof(Slot(1).picturePath));
        m_answers.asked.clear();
        m_answers.parents.clear();
        m_answers.result = c.answer;
        m_answers.program = std::strcmp(c.name, "57 with a path the field cannot hold") ? c.program : longPath.c_str();
        m_answers.picture = L"C:\\Games\\run.jpg";
        EXPECT_TRUE(m_page->AssignButtonFunction(c.code, 1, c.extra));
        EXPECT_EQ(Slot(1).type, c.type);
        EXPECT_EQ(Slot(1).parameter, c.parameter);
        EXPECT_STREQ(Slot(1).programPath, c.storedProgram);
        EXPECT_STREQ(Slot(1).picturePath, *c.storedProgram ? L"C:\\Games\\run.jpg" : L"");
        EXPECT_STREQ(Slot(1).macroName, c.code == 200 ? L"" : L"Macro A");
        ASSERT_EQ(m_answers.asked.size(), *c.asked ? 1u : 0u);
        if (*c.asked) {
            EXPECT_EQ(m_answers.asked[0], c.asked);
            EXPECT_EQ(m_answers.parents[0], m_page);
        }
    }
}

TEST_F(KeyWorkerTest, KeyCombinationsStartFromTheSlotAndStoreTheDialogsEvents)
{
    const struct
    {
        const char* name;
        int slot, code;
        BYTE slotType, slotCount;
        int keyCount;  // the dialog's answer
        int startOtherKey, startCount;
        BYTE type, count;
    } cases[] = {
        {"single key preset", 3, 82, 82, 0x04, 2, 0x04, 0, 254, 4},
        {"combination preset", 3, 254, 254, 4, 2, 255, 2, 254, 4},
        {"another function: no preset", 3, 82, 51, 7, 2, 255, 0, 254, 4},
        {"more than five keys on slot 0", 0, 82, 51, 0, 6, 255, 0, 112, 0},
        {"more than five keys on slot 7", 7, 254, 51, 0, 6, 255, 0, 21, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _KeyAssignInfo& slot = Slot(c.slot);
        std::memset(&slot, 0, sizeof(slot));
        slot.type = c.slotType;
        slot.count = c.slotCount;
        if (c.slotType == 254)
            std::memcpy(slot.keyData, kCtrlA, sizeof(kCtrlA));
        m_answers.keyCount = c.keyCount;
        EXPECT_TRUE(m_page->AssignButtonFunction(c.code, c.slot, 0));
        EXPECT_EQ(m_answers.startOtherKey, c.startOtherKey);
        EXPECT_EQ(m_answers.startCount, c.startCount);
        if (c.slotType == 254) {
            EXPECT_EQ(std::memcmp(m_answers.startData, kCtrlA, sizeof(kCtrlA)), 0);
        }
        EXPECT_EQ(slot.type, c.type);
        EXPECT_EQ(slot.count, c.count);
        if (c.type == 254) {
            EXPECT_EQ(slot.parameter, 1);
            EXPECT_EQ(std::memcmp(slot.keyData, kCtrlA, sizeof(kCtrlA)), 0);
        }
    }
}

TEST_F(KeyWorkerTest, DropsDecodeTheNumberAndLeaveOtherSlotsAlone)
{
    const _SettingBlock before = g_SettingBlock;
    // Slots outside 0..7 (a posted index may be anything) and the key drop button change nothing.
    for (int index : {8, 9, -1, 10, 11}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(m_page->SendMessage(WM_USER_BTN_DROP_FUNCTION, 205, index), 1);
        EXPECT_FALSE(m_page->AssignButtonFunction(51, index, 0));
    }
    EXPECT_EQ(std::memcmp(&before, &g_SettingBlock, sizeof(before)), 0);

    wcscpy_s(Slot(2).macroName, L"Macro A");
    EXPECT_EQ(m_page->SendMessage(WM_USER_BTN_DROP_FUNCTION, 205, 2), 1);
    EXPECT_EQ(Slot(2).type, 200);
    EXPECT_STREQ(Slot(2).macroName, L"");
    // 254 is a macro number here; the single-key dialog opens for 82 only.
    m_page->SendMessage(WM_USER_BTN_DROP_FUNCTION, 254, 4);
    EXPECT_EQ(Slot(4).type, 200);
    EXPECT_TRUE(m_answers.asked.empty());
    m_page->SendMessage(WM_USER_BTN_DROP_FUNCTION, 82, 0);
    ASSERT_EQ(m_answers.asked, std::vector<std::string>{"keys"});
    EXPECT_EQ(Slot(0).type, 254);
    EXPECT_EQ(Slot(0).count, 4);
    // Numbers up to 10 assign nothing.
    const _SettingBlock assigned = g_SettingBlock;
    for (int index : {0, 3, 11, -1})
        m_page->SendMessage(WM_USER_BTN_DROP_FUNCTION, 7, index);
    EXPECT_EQ(std::memcmp(&assigned, &g_SettingBlock, sizeof(assigned)), 0);
}

TEST_F(KeyWorkerTest, DragOverFramesPlacedSlotsAndPressesTheKeyDropButton)
{
    ShowPage();
    const CRect preview = m_page->m_colourPreviewRect;
    const COLORREF origin = Pixel(59, 40), previewCorner = Pixel(preview.left, preview.top);
    Post(WM_USER_BTN_DRAG_OVER, MAKEWPARAM(0, 60), 3);
    EXPECT_EQ(Pixel(100, 100), KEY_SLOT_FRAME_OVER);
    EXPECT_EQ(Pixel(159, 159), KEY_SLOT_FRAME_OVER);
    Post(WM_USER_BTN_DRAG_OVER, 1, 3);
    EXPECT_EQ(Pixel(100, 100), KEY_SLOT_FRAME_LEFT);
    // A slot without a place: its frame would cover the page's corner.
    Post(WM_USER_BTN_DRAG_OVER, MAKEWPARAM(0, 60), 0);
    // Indexes outside the eleven slots: the lookup would land on the page's other rectangles.
    for (int index : {11, -1}) {
        Post(WM_USER_BTN_DRAG_OVER, MAKEWPARAM(0, 60), index);
        Post(WM_USER_BTN_DRAG_OVER, 1, index);
        Post(WM_USER_BTN_DROP_FUNCTION, 7, index);
    }
    EXPECT_EQ(Pixel(59, 40), origin);
    EXPECT_EQ(Pixel(preview.left, preview.top), previewCorner);

    const struct
    {
        WPARAM info;
        int on;
    } drops[] = {{MAKEWPARAM(0, 12), 0}, {MAKEWPARAM(0, 5), 1}, {1, 0}};
    for (const auto& d : drops) {
        Post(WM_USER_BTN_DRAG_OVER, d.info, KEY_SLOT_DROP);
        EXPECT_EQ(m_page->Button(BTN_KEY_DROP).m_on, d.on);
    }
}

TEST_F(KeyWorkerTest, SubViewsPressTheirTabs)
{
    const struct
    {
        int subView;
        int stored;
        int tabA, tabB;
    } cases[] = {
        {KEY_SUBVIEW_B, KEY_SUBVIEW_B, 0, 1},
        {VIEW_KEYS_ALTERNATE, VIEW_KEYS_ALTERNATE, 0, 0},
        {KEY_SUBVIEW_A, KEY_SUBVIEW_A, 1, 0},
        {VIEW_KEYS, KEY_SUBVIEW_A, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subView);
        m_page->ShowKeySubView(c.subView);
        EXPECT_EQ(m_page->KeySubView(), c.stored);
        EXPECT_EQ(m_page->Button(BTN_KEY_TAB_A).m_on, c.tabA);
        EXPECT_EQ(m_page->Button(BTN_KEY_TAB_B).m_on, c.tabB);
    }
    m_page->SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                        reinterpret_cast<LPARAM>(m_page->Button(BTN_KEY_TAB_B).m_hWnd));
    EXPECT_EQ(m_page->KeySubView(), KEY_SUBVIEW_B);
    EXPECT_EQ(m_page->Button(BTN_KEY_TAB_A).m_on, 0);
}

}  // namespace
