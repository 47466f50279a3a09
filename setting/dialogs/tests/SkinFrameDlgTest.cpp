// The skinned dialog frame over a small skin written by the test: size, shape, buttons cut from the pictures,
// commands told apart by window, and each option (keys, drag, erase, disabled key, per-item text).
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/dialogs/SkinFrameDlg.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const COLORREF kMain = RGB(40, 50, 60), kOver = RGB(200, 0, 0), kDown = RGB(0, 200, 0), kGrey = RGB(90, 90, 90);
const WCHAR kTitle[] = L"frame under test";

class CTestFrame : public CSkinFrameDlg
{
public:
    explicit CTestFrame(const SkinFrameOptions& options) : CSkinFrameDlg(IDD_WARNING, nullptr, options) {}

    CBitmapBtn m_first, m_second;
    _SkinItemInfo m_other = {};
    int m_pressed = -1;
    int m_destroySteps = 0;
    int m_dragPosts = 0;

protected:
    void GetSkinItems(std::vector<SkinFrameItem>& items) override
    {
        items.push_back({L"1", &m_first});
        items.push_back({L"2", &m_second, false, false, 20});
        items.push_back({L"3", nullptr});
    }
    void CreateOtherItem(const SkinFrameItem&, const _SkinItemInfo& item) override { m_other = item; }
    void OnSkinCreated() override { SetWindowText(kTitle); }
    void OnSkinButton(int index) override { m_pressed = index; }
    void OnSkinDestroy() override { ++m_destroySteps; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION)
            ++m_dragPosts;
        return CSkinFrameDlg::WindowProc(message, wParam, lParam);
    }
};

class SkinFrameDlgTest : public ::testing::Test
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
        m_folder = wintest::MakeTempFolder(L"frame");
        const std::wstring skins = m_folder + L"skins\\";
        CreateDirectoryW(skins.c_str(), nullptr);
        auto solid = [](COLORREF c) { return [c](int, int) { return c; }; };
        wintest::WriteFileBytes(skins + L"main.bmp", ctltest::MakeBmpBytes(120, 80, solid(kMain)));
        wintest::WriteFileBytes(skins + L"over.bmp", ctltest::MakeBmpBytes(120, 80, solid(kOver)));
        wintest::WriteFileBytes(skins + L"down.bmp", ctltest::MakeBmpBytes(120, 80, solid(kDown)));
        wintest::WriteFileBytes(skins + L"grey.bmp", ctltest::MakeBmpBytes(120, 80, solid(kGrey)));
        // The shape: everything but a white 10-pixel column at the left.
        wintest::WriteFileBytes(skins + L"mask.bmp", ctltest::MakeBmpBytes(120, 80, [](int x, int) {
                                    return x < 10 ? RGB(255, 255, 255) : RGB(0, 0, 0);
                                }));
        const char ini[] = "[Screen]\r\nMask=mask.bmp\r\nMain=main.bmp\r\nDown=down.bmp\r\nOver=over.bmp\r\n"
                           "Disabled=grey.bmp\r\nDisable=grey.bmp\r\n"
                           "[BUTTONINFO]\r\n1=OK,20,30,40,20,Accept,TRUE\r\n2=NO,70,30,40,20,Drop,FALSE\r\n"
                           "3=FIELD,20,5,90,18,,FALSE\r\n"
                           "[OTHER]\r\n1=OK,12,12,30,30,Other,FALSE\r\n";
        wintest::WriteFileBytes(skins + L"frame_test.ini", ini);
        SetModuleFolder(m_folder.c_str());
    }
    void TearDown() override
    {
        SetModuleFolder(L"");
        wintest::RemoveTree(m_folder);
    }

    static SkinFrameOptions Options()
    {
        SkinFrameOptions options;
        options.skinName = L"frame_test";
        return options;
    }

    // Runs the dialog modally while a helper thread acts on it once shown; the test ends it if it stays.
    static INT_PTR RunWith(CTestFrame& dialog, const std::function<void(HWND)>& act, bool& ended)
    {
        std::thread helper([&act, &ended] {
            HWND window = wintest::WaitForWindow(kTitle, 5000);
            if (!window)
                return;
            act(window);
            ended = wintest::WaitFor([window] { return !IsWindow(window); }, 500);
            if (!ended)
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        INT_PTR result = dialog.DoModal();
        helper.join();
        return result;
    }

    static ULONG_PTR s_token;
    std::wstring m_folder;
};
ULONG_PTR SkinFrameDlgTest::s_token = 0;

RECT ChildRect(HWND parent, HWND child)
{
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

COLORREF PixelOf(Gdiplus::Bitmap* picture)
{
    Gdiplus::Color colour;
    if (!picture || picture->GetPixel(1, 1, &colour) != Gdiplus::Ok)
        return CLR_INVALID;
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
}

TEST_F(SkinFrameDlgTest, TakesSizeShapeAndButtonsFromTheSkin)
{
    CTestFrame dialog(Options());
    ASSERT_TRUE(dialog.Create(IDD_WARNING));
    RECT window = {};
    dialog.GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, 120);
    EXPECT_EQ(window.bottom - window.top, 80);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(dialog.m_hWnd, shape), ERROR);
    EXPECT_FALSE(PtInRegion(shape, 5, 40));
    EXPECT_TRUE(PtInRegion(shape, 15, 40));
    DeleteObject(shape);

    const RECT first = {20, 30, 60, 50}, second = {70, 30, 110, 50};
    RECT got = ChildRect(dialog.m_hWnd, dialog.m_first.m_hWnd);
    EXPECT_TRUE(EqualRect(&got, &first));
    got = ChildRect(dialog.m_hWnd, dialog.m_second.m_hWnd);
    EXPECT_TRUE(EqualRect(&got, &second));
    EXPECT_EQ(dialog.m_first.GetDlgCtrlID(), 0);
    EXPECT_EQ(PixelOf(dialog.m_first.m_normal), kMain);
    EXPECT_EQ(PixelOf(dialog.m_first.m_over), kOver);
    EXPECT_EQ(PixelOf(dialog.m_first.m_down), kDown);
    EXPECT_EQ(PixelOf(dialog.m_first.m_disabled), kGrey);
    EXPECT_EQ(dialog.m_first.m_on, 1);
    EXPECT_EQ(dialog.m_second.m_on, 0);
    // Per item: the first shows its text, the second neither text nor tooltip but its own font height.
    EXPECT_STREQ(dialog.m_first.GetButtonText(), L"Accept");
    EXPECT_EQ(dialog.m_first.m_showText, 1);
    EXPECT_TRUE(dialog.m_second.GetButtonText().IsEmpty());
    EXPECT_EQ(dialog.m_second.m_showText, 0);
    EXPECT_EQ(dialog.m_second.m_fontHeight, 20);
    EXPECT_STREQ(dialog.m_other.name, L"FIELD");

    // Commands are told apart by the sender's window.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.m_second.m_hWnd));
    EXPECT_EQ(dialog.m_pressed, 1);
    dialog.m_pressed = -1;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.m_hWnd));
    EXPECT_EQ(dialog.m_pressed, -1);

    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_destroySteps, 1);
}

TEST_F(SkinFrameDlgTest, OptionsPickSectionDisabledKeyEraseAndDrag)
{
    SkinFrameOptions options = Options();
    options.section = L"OTHER";
    options.disabledKey = L"Nothing";
    options.drag = false;
    options.ownErase = false;
    CTestFrame dialog(options);
    ASSERT_TRUE(dialog.Create(IDD_WARNING));
    const RECT first = {12, 12, 42, 42};
    RECT got = ChildRect(dialog.m_hWnd, dialog.m_first.m_hWnd);
    EXPECT_TRUE(EqualRect(&got, &first));
    EXPECT_STREQ(dialog.m_first.GetButtonText(), L"Other");
    EXPECT_EQ(dialog.m_first.m_disabled, nullptr);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 70));
    wintest::DrainMessages();
    EXPECT_EQ(dialog.m_dragPosts, 0);
    // The platform's erase fills the client with the dialog brush; the frame's own leaves the DC alone.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 120, 80);
    HGDIOBJ old = SelectObject(memory, canvas);
    RECT all = {0, 0, 120, 80};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    dialog.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory));
    EXPECT_NE(GetPixel(memory, 60, 70), RGB(0, 0, 0));
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    dialog.DestroyWindow();

    options = Options();
    options.disabledKey = L"Disable";
    CTestFrame dragged(options);
    ASSERT_TRUE(dragged.Create(IDD_WARNING));
    EXPECT_EQ(PixelOf(dragged.m_first.m_disabled), kGrey);
    dragged.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 70));
    wintest::WaitFor([&dragged] { return dragged.m_dragPosts > 0; }, 1000);
    EXPECT_EQ(dragged.m_dragPosts, 1);
    EXPECT_EQ(dragged.SendMessage(WM_ERASEBKGND, 0), TRUE);
    dragged.DestroyWindow();
}

TEST_F(SkinFrameDlgTest, EnterAndEscapeAreFilteredSeparately)
{
    const struct
    {
        const char* name;
        bool filterEnter, filterEscape;
        WPARAM key;
        bool ends;
        INT_PTR result;
    } cases[] = {
        {"both filtered, Enter", true, true, VK_RETURN, false, IDCANCEL},
        {"both filtered, Escape", true, true, VK_ESCAPE, false, IDCANCEL},
        {"Enter filtered alone, Escape cancels", true, false, VK_ESCAPE, true, IDCANCEL},
        {"Enter filtered alone, Enter stays", true, false, VK_RETURN, false, IDCANCEL},
        {"none filtered, Enter confirms", false, false, VK_RETURN, true, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinFrameOptions options = Options();
        options.filterEnter = c.filterEnter;
        options.filterEscape = c.filterEscape;
        CTestFrame dialog(options);
        bool ended = false;
        INT_PTR result = RunWith(
            dialog, [&c](HWND window) { PostMessageW(window, WM_KEYDOWN, c.key, 0); }, ended);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
