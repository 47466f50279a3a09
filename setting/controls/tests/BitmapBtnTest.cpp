// The picture buttons: which state picture shows, toggle clicks, the deferred click, the editor-closing sizes.
#include "public/ProgramMessages.h"
#include "setting/controls/BitmapBtn.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "tools/wintest/RecordingParent.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

namespace {

const COLORREF kNormal = RGB(10, 20, 30), kOver = RGB(40, 50, 60), kDown = RGB(70, 80, 90),
               kDisabled = RGB(100, 110, 120);

class PictureButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            m_sources[i] = static_cast<Gdiplus::Bitmap*>(ctltest::SolidGdiplusBitmap(320, 220, kColours[i]));
    }
    void TearDown() override
    {
        for (Gdiplus::Bitmap* source : m_sources)
            delete source;
    }
    template <class Button>
    void Make(Button& button, int width = 40, int height = 30)
    {
        ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, width, height), &m_parent, 0));
        button.SetBitmaps(m_sources[0], m_sources[1], m_sources[2], m_sources[3], 5, 5, width, height);
    }
    const COLORREF kColours[4] = {kNormal, kOver, kDown, kDisabled};
    Gdiplus::Bitmap* m_sources[4] = {};
    wintest::CRecordingParent m_parent;
};

TEST_F(PictureButtonTest, ShowsTheStatePictureByColour)
{
    struct Case
    {
        const char* name;
        int on, hover, toggle, activeLook, downWhenDisabled;
        UINT state;
        COLORREF shown;
    };
    const Case cases[] = {
        {"resting", 0, 0, 0, 0, 0, 0, kNormal},
        {"hover", 0, 1, 0, 0, 0, 0, kOver},
        {"pressed", 0, 0, 0, 0, 0, ODS_SELECTED, kNormal},  // the second pass draws over the pressed picture
        {"pressed under the pointer", 0, 1, 0, 0, 0, ODS_SELECTED, kOver},  // and so does its hover look
        {"disabled", 0, 0, 0, 0, 0, ODS_DISABLED, kDisabled},
        {"on", 1, 0, 0, 0, 0, 0, kDown},
        {"on and disabled", 1, 0, 0, 0, 0, ODS_DISABLED, kDisabled},
        {"on, disabled, down picture kept", 1, 0, 0, 0, 1, ODS_DISABLED, kDown},
        {"active look rests on the over picture", 0, 0, 0, 1, 0, 0, kOver},
        {"toggle resting", 0, 0, 1, 0, 0, 0, kNormal},
        {"toggle on", 1, 0, 1, 0, 0, 0, kDown},
    };
    CBitmapBtn button;
    Make(button);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.m_on = c.on;
        button.m_hover = c.hover;
        button.m_toggle = c.toggle;
        button.m_activeLook = c.activeLook;
        button.m_downWhenDisabled = c.downWhenDisabled;
        EXPECT_EQ(ctltest::DrawnPixel(button, c.state, 20, 15), c.shown);
    }
}

TEST_F(PictureButtonTest, SwatchCoversThePictureExceptWhenDisabledToggleIsOn)
{
    CBitmapBtn3 swatch;
    Make(swatch);
    swatch.m_fill = RGB(0, 200, 0);
    EXPECT_EQ(ctltest::DrawnPixel(swatch, 0, 20, 15), RGB(0, 200, 0));
    swatch.m_toggle = 1;
    swatch.SetCheck(1);
    EXPECT_EQ(ctltest::DrawnPixel(swatch, ODS_DISABLED, 20, 15), kDisabled);
}

TEST_F(PictureButtonTest, EditorSizesDrawNothingAndCloseTheEditors)
{
    CWnd editor;
    editor.CreateEx(0, AfxRegisterWndClass(0), TITLE_LAUNCH_PROGRAM, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    for (int size : {61, 69, 62}) {
        SCOPED_TRACE(size);
        CBitmapBtn button;
        Make(button, size, size == 62 ? 61 : size);
        COLORREF drawn = ctltest::DrawnPixel(button, 0, 20, 15);
        MSG msg;
        bool posted = PeekMessageW(&msg, editor.m_hWnd, WM_USER_CLOSE_EDITOR, WM_USER_CLOSE_EDITOR, PM_REMOVE) != FALSE;
        if (size == 62) {
            EXPECT_EQ(drawn, kNormal);
            EXPECT_FALSE(posted);
        } else {
            EXPECT_NE(drawn, kNormal);
            EXPECT_TRUE(posted);
        }
    }
}

TEST_F(PictureButtonTest, ToggleClickSendsOneCommandAndFlips)
{
    CBitmapBtn button;
    Make(button);
    button.m_toggle = 1;
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    std::vector<wintest::Received> commands = m_parent.TakeOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button.m_hWnd));
    EXPECT_EQ(button.m_on, 1);
    EXPECT_NE(GetCapture(), button.m_hWnd);
}

// A lost capture released the capture of the window that had just taken it.
TEST_F(PictureButtonTest, LosingTheCaptureEndsHoverAndLeavesTheNewHolder)
{
    CBitmapBtn button, other;
    Make(button);
    ASSERT_TRUE(other.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(50, 0, 90, 30), &m_parent, 0));
    button.SetCapture();
    button.m_hover = 1;
    other.SetCapture();
    EXPECT_EQ(GetCapture(), other.m_hWnd);
    EXPECT_EQ(button.m_hover, 0);
    ReleaseCapture();
}

// The press of a hovered button takes the capture it already holds: it stays pressed and in hover.
TEST_F(PictureButtonTest, PressInHoverKeepsTheCaptureAndThePressedState)
{
    CBitmapBtn button;
    Make(button);
    button.SetCapture();
    button.m_hover = 1;
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    EXPECT_EQ(button.m_hover, 1);
    EXPECT_TRUE(button.SendMessage(BM_GETSTATE) & BST_PUSHED);
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(m_parent.TakeOf(WM_COMMAND).size(), 1u);
    ReleaseCapture();
}

TEST_F(PictureButtonTest, TooltipHasOneToolWhoseTextFollowsTheLastCall)
{
    CBitmapBtn button;
    Make(button);
    button.SetTooltipText(nullptr);
    EXPECT_EQ(button.m_tooltip.m_hWnd, nullptr);
    button.SetTooltipText(L"HEADSET A");
    button.SetTooltipText(L"HEADSET B");
    ASSERT_NE(button.m_tooltip.m_hWnd, nullptr);
    EXPECT_EQ(button.m_tooltip.GetToolCount(), 1);
    WCHAR text[32] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = button.m_hWnd;
    tool.uId = 1;
    tool.lpszText = text;
    button.m_tooltip.SendMessage(TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"HEADSET B");
}

TEST_F(PictureButtonTest, DeferredClickOnlyInsideItsCorner)
{
    CBitmapBtn button;
    Make(button, 300, 200);  // the press corner reaches (197, 105)
    const struct
    {
        int index, x, y, deferred;
    } cases[] = {{250, 197, 105, 1}, {250, 198, 105, 0}, {251, 0, 0, 1}, {249, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.x << "," << c.y);
        button.m_buttonIndex = c.index;
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(button.m_deferredClick, c.deferred);
        button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(button.m_deferredClick, 0);
    }
    m_parent.Take();
}

}  // namespace
