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

// The same pixels in the button's picture as in the skin file at the button's place.
bool SameAsFileArea(Gdiplus::Bitmap* picture, const std::wstring& file, const RECT& area)
{
    Gdiplus::Bitmap expected(file.c_str());
    if (!picture || expected.GetLastStatus() != Gdiplus::Ok)
        return false;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (static_cast<int>(picture->GetWidth()) != width || static_cast<int>(picture->GetHeight()) != height)
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Gdiplus::Color got, want;
            picture->GetPixel(x, y, &got);
            expected.GetPixel(area.left + x, area.top + y, &want);
            if (got.GetValue() != want.GetValue())
                return false;
        }
    }
    return true;
}

// Each style's row as the dialog's description gives it, with the art's pictures and places: "Mask1" is
// 360 x 250 and "Mask" 420 x 230; the label at "4" carries each style's headline, so its pictures tell
// the styles apart; keys 1/2, 3 and 6/7 are at different places.
TEST_F(WarningDlgTest, EachStyleTakesItsShapePicturesAndButtons)
{
    struct Case
    {
        int style;
        const wchar_t* pictures;
        SIZE size;
        RECT ok;
        bool cancel;
        RECT cancelRect;
    };
    const RECT key1 = {84, 176, 200, 212}, key2 = {220, 176, 336, 212}, key3 = {152, 176, 268, 212};
    const RECT key6 = {44, 196, 172, 232}, key7 = {188, 196, 316, 232}, label = {70, 8, 350, 36};
    const SIZE mask = {420, 230}, mask1 = {360, 250};
    const Case cases[] = {
        {0, L"warn0", mask, key3, false, {}},   {1, L"warn1", mask, key1, true, key2},
        {2, L"warn2", mask, key1, true, key2},  {3, L"warn3", mask, key1, true, key2},
        {4, L"warn4", mask, key1, true, key2},  {5, L"warn5", mask1, key6, true, key7},
        {6, L"warn6", mask, key3, false, {}},   {7, L"warn7", mask, key3, false, {}},
        {8, L"warn8", mask, key3, false, {}},   {9, L"warn9", mask, key1, true, key2},
        {12, nullptr, {0, 0}, key3, false, {}},
    };
    const std::wstring skins = std::wstring(SETTING_ART_FOLDER) + L"skins\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CWarningDlg dialog(&m_parent, L"first", L"second", c.style);
        ASSERT_TRUE(dialog.Create(IDD_WARNING, &m_parent));
        WCHAR title[40] = {};
        dialog.GetWindowText(title, 40);
        EXPECT_STREQ(title, kTitle);
        RECT window = {};
        dialog.GetWindowRect(&window);
        EXPECT_EQ(window.right - window.left, c.size.cx);
        EXPECT_EQ(window.bottom - window.top, c.size.cy);
        // The shape is the style's mask: its box spans the mask's size.
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        const bool shaped = GetWindowRgn(dialog.m_hWnd, shape) != ERROR;
        EXPECT_EQ(shaped, c.pictures != nullptr);
        RECT box = {};
        if (shaped) {
            GetRgnBox(shape, &box);
            EXPECT_EQ(box.right - box.left, c.size.cx);
            EXPECT_EQ(box.bottom - box.top, c.size.cy);
        }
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
        if (c.pictures) {
            const std::wstring base = skins + c.pictures;
            EXPECT_TRUE(SameAsFileArea(dialog.m_label.m_normal, base + L"_main.png", label));
            EXPECT_TRUE(SameAsFileArea(dialog.m_ok.m_down, base + L"_down.png", c.ok));
            EXPECT_TRUE(SameAsFileArea(dialog.m_ok.m_over, base + L"_over.png", c.ok));
        } else {
            EXPECT_EQ(dialog.m_ok.m_normal, nullptr);
        }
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
    auto key = [](WPARAM vk) { return [vk](HWND dialog) { PostMessageW(dialog, WM_KEYDOWN, vk, 0); }; };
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
    const struct
    {
        const char* name;
        int style;
        std::function<void(HWND)> act;
        INT_PTR result;
    } cases[] = {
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
