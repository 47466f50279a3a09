// The warning dialog with the skin of the art tree: each style's shape, size and buttons; Enter, Escape and
// clicks end it with the right result.
#include "setting/dialogs/WarningDlg.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"

#include "tools/wintest/WinTest.h"

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const WCHAR kTitle[] = L"VELMARO PROWaning";

class WarningDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&s_token, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_token); }
    void SetUp() override
    {
        SetModuleFolder(SETTING_ART_FOLDER);
        m_parent.CreateEx(0, AfxRegisterWndClass(0), L"warning owner", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    // Runs the dialog modally while a helper thread, once it is shown, acts on its window.
    INT_PTR RunWith(int style, const std::function<void(HWND)>& act)
    {
        std::thread helper([&act] {
            HWND dialog = wintest::WaitForWindow(kTitle, 5000);
            if (dialog)
                act(dialog);
        });
        CWarningDlg dialog(&m_parent, L"", L"", style);
        INT_PTR result = dialog.DoModal();
        helper.join();
        return result;
    }

    static ULONG_PTR s_token;
    CWnd m_parent;
};
ULONG_PTR WarningDlgTest::s_token = 0;

RECT ChildRect(HWND parent, HWND child)
{
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(WarningDlgTest, EachStyleTakesItsShapePicturesAndButtons)
{
    struct Case { int style; bool shaped; int width; RECT ok; bool cancel; RECT cancelRect; };
    const RECT one = {152, 176, 268, 212}, left = {84, 176, 200, 212}, right = {220, 176, 336, 212};
    const Case cases[] = {
        {0, true, 420, one, false, {}},   {1, true, 420, left, true, right}, {3, true, 420, left, true, right},
        {4, true, 420, left, true, right}, {5, true, 420, left, true, right}, {6, true, 420, one, false, {}},
        {8, true, 420, one, false, {}},   {9, true, 420, left, true, right}, {12, false, 0, one, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CWarningDlg dialog(&m_parent, L"first", L"second", c.style);
        ASSERT_TRUE(dialog.Create(IDD_WARNING, &m_parent));
        WCHAR title[40] = {};
        dialog.GetWindowText(title, 40);
        EXPECT_STREQ(title, kTitle);
        RECT window = {};
        dialog.GetWindowRect(&window);
        EXPECT_EQ(window.right - window.left, c.width);
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GetWindowRgn(dialog.m_hWnd, shape) != ERROR, c.shaped);
        DeleteObject(shape);
        ASSERT_TRUE(dialog.m_ok.m_hWnd);
        RECT ok = ChildRect(dialog.m_hWnd, dialog.m_ok.m_hWnd);
        EXPECT_TRUE(EqualRect(&c.ok, &ok));
        EXPECT_EQ(dialog.m_cancel.m_hWnd != nullptr, c.cancel);
        if (c.cancel) {
            RECT got = ChildRect(dialog.m_hWnd, dialog.m_cancel.m_hWnd);
            EXPECT_TRUE(EqualRect(&c.cancelRect, &got));
        }
        EXPECT_TRUE(dialog.m_label.m_hWnd);
        EXPECT_TRUE(dialog.m_label.GetButtonText().IsEmpty());
        EXPECT_EQ(c.shaped, dialog.m_ok.m_normal != nullptr);
        dialog.DestroyWindow();
    }
}

TEST_F(WarningDlgTest, StyleKeysFollowTheStyleNumber)
{
    EXPECT_STREQ(WarningStyle(5).shapeKey, L"Mask1");
    for (int style : {0, 1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_STREQ(WarningStyle(style).shapeKey, L"Mask") << style;
    EXPECT_EQ(WarningStyle(-1).shapeKey, nullptr);
    EXPECT_EQ(WarningStyle(10).shapeKey, nullptr);
}

TEST_F(WarningDlgTest, EnterEscapeAndClicksEndItWithTheirResults)
{
    auto key = [](WPARAM vk) {
        return [vk](HWND dialog) { PostMessageW(dialog, WM_KEYDOWN, vk, 0); };
    };
    // The n-th picture button of the dialog (OK, then Cancel, then the label), clicked.
    auto click = [](int n) {
        return [n](HWND dialog) {
            HWND button = GetWindow(dialog, GW_CHILD);
            for (int i = 0; i < n && button; ++i)
                button = GetWindow(button, GW_HWNDNEXT);
            PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
            PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        };
    };
    const struct { const char* name; int style; std::function<void(HWND)> act; INT_PTR result; } cases[] = {
        {"Enter with a Cancel button", 3, key(VK_RETURN), IDOK},
        {"Escape with only OK", 0, key(VK_ESCAPE), IDCANCEL},
        {"OK clicked", 9, click(0), IDOK},
        {"Cancel clicked", 9, click(1), IDCANCEL},
        {"an unknown style still ends on Enter", 42, key(VK_RETURN), IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunWith(c.style, c.act), c.result);
    }
}

}  // namespace
