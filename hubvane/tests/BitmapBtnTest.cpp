// The picture button: check mode, right click, command repeat, in-place edit.
#include "hubvane/BitmapBtn.h"

#include "hubvane/tests/WindowTestKit.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <cwchar>

namespace {

class BitmapBtnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RECT place = {10, 10, 90, 40};
        ASSERT_TRUE(m_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, CWnd::FromHandle(m_parent.Handle()), 0));
        m_parent.Take();
    }
    void TearDown() override
    {
        m_button.DestroyWindow();
    }

    hvtest::CRecordingParent m_parent;
    CBitmapBtn m_button;
};

TEST_F(BitmapBtnTest, CheckModeTogglesAndSendsOneCommandPerClick)
{
    m_button.SetCheckMode(TRUE);
    for (BOOL expected : {TRUE, FALSE}) {
        SendMessageW(m_button.GetSafeHwnd(), BM_CLICK, 0, 0);
        EXPECT_EQ(m_button.GetCheck(), expected);
        std::vector<hvtest::Received> commands = m_parent.TakeOf(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);   // no system click notification besides
        EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(m_button.GetSafeHwnd()));
        EXPECT_EQ(m_button.CurrentLook(false).picture, expected ? ButtonPicture::Pressed : ButtonPicture::Normal);
    }
}

TEST_F(BitmapBtnTest, RightClickSendsCommandWithFF)
{
    SendMessageW(m_button.GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    std::vector<hvtest::Received> commands = m_parent.TakeOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(HIWORD(commands[0].wParam), 0xFF);
}

// The repeat used to stop only on the button-up, so a lost capture repeated the command forever.
TEST_F(BitmapBtnTest, RepeatStopsWhenCaptureOrFocusIsLost)
{
    const struct { const char* name; std::function<void(HWND)> lose; } cases[] = {
        {"capture", [this](HWND) { SetCapture(m_parent.Handle()); ReleaseCapture(); }},
        {"focus", [](HWND button) { SendMessageW(button, WM_KILLFOCUS, 0, 0); }},
        {"button up", [](HWND button) { SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3)); }},
    };
    m_button.SetAutoRepeat(true, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = m_button.GetSafeHwnd();
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        int repeats = 0;
        EXPECT_TRUE(wintest::WaitFor([&] {
            for (const hvtest::Received& r : m_parent.TakeOf(WM_COMMAND))
                repeats += r.wParam == kRepeatCommand ? 1 : 0;
            return repeats >= 2;
        }));
        c.lose(button);
        EXPECT_FALSE(KillTimer(button, kRepeatTimer));   // the timer is gone already
        ReleaseCapture();
        m_parent.Take();
    }
}

TEST_F(BitmapBtnTest, InPlaceEdit)
{
    m_button.SetText(L"7");
    m_button.SetNumeric(TRUE);
    m_button.SetEditRange(0, 100);

    const struct { const char* name; LPCWSTR typed; UINT key; LPCWSTR text; size_t done; } cases[] = {
        {"clamped to the maximum", L"250", VK_RETURN, L"100", 1},
        {"Escape keeps the text", L"42", VK_ESCAPE, L"100", 0},
        {"in range", L"42", VK_RETURN, L"42", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_button.BeginEdit(2, 2);
        HWND edit = GetDlgItem(m_button.GetSafeHwnd(), 0x20011);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_NUMBER);
        SetWindowTextW(edit, c.typed);
        SendMessageW(edit, WM_KEYUP, c.key, 0);
        EXPECT_FALSE(m_button.IsEditing());
        EXPECT_EQ(GetDlgItem(m_button.GetSafeHwnd(), 0x20011), nullptr);
        EXPECT_EQ(m_button.GetText(), CString(c.text));
        std::vector<hvtest::Received> done = m_parent.TakeOf(WM_USER_BTN_EDIT_DONE);
        ASSERT_EQ(done.size(), c.done);
        if (c.done) {
            EXPECT_EQ(done[0].wParam, reinterpret_cast<WPARAM>(&m_button));
        }
    }
}

}  // namespace
