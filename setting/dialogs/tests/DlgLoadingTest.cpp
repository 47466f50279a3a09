// The loading dialog and its animation: the built-in picture, the frame delays, and the dialog against a
// fake service window that answers, is absent or stays silent; and the art's cursor file.
#include "public/ProgramMessages.h"
#include "setting/dialogs/DlgLoading.h"
#include "setting/dialogs/ImageEx.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class DlgLoadingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&s_token, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_token); }
    void TearDown() override
    {
        if (m_service)
            DestroyWindow(m_service);
        s_requests.clear();
        s_requestCount = 0;
    }

    // A window with the service's title; it records each apply request and, when told, answers it.
    void StartService(bool answers)
    {
        s_answers = answers;
        m_service = wintest::CreateMessageWindow(L"fake loading service", ServiceProc, TITLE_HID_SERVICE);
        ASSERT_TRUE(m_service);
    }
    static LRESULT CALLBACK ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_KALVOR_APPLY_PROFILE) {
            s_requests.push_back({wParam, lParam});
            InterlockedIncrement(&s_requestCount);
            if (s_answers)
                PostMessageW(FindWindowW(nullptr, TITLE_LOADING_DIALOG), WM_KALVOR_APPLY_PROFILE, 0, 0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static ULONG_PTR s_token;
    static bool s_answers;
    static std::vector<std::pair<WPARAM, LPARAM>> s_requests;
    static volatile LONG s_requestCount;  // read by the helper thread
    HWND m_service = nullptr;
};
ULONG_PTR DlgLoadingTest::s_token = 0;
bool DlgLoadingTest::s_answers = false;
std::vector<std::pair<WPARAM, LPARAM>> DlgLoadingTest::s_requests;
volatile LONG DlgLoadingTest::s_requestCount = 0;

TEST(FrameDelay, AZeroOrMissingValueTakesTheFirsts)
{
    const UINT all[] = {20, 20, 20, 20, 20, 20};
    const UINT firstOnly[] = {20, 0, 0, 0, 0, 0};
    const UINT mixed[] = {20, 5};
    const struct
    {
        const char* name;
        const UINT* delays;
        UINT count;
        UINT frame;
        UINT ms;
    } cases[] = {
        {"every frame given", all, 6, 3, 200},   {"zeros after the first", firstOnly, 6, 4, 200},
        {"a value of its own", mixed, 2, 1, 50}, {"beyond the values given", mixed, 2, 5, 200},
        {"no values at all", nullptr, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FrameDelayMs(c.delays, c.count, c.frame), c.ms);
    }
}

TEST_F(DlgLoadingTest, TheBuiltInPictureHasSixFramesOf200Ms)
{
    ImageEx picture(L"GIF2", L"GIF");
    ASSERT_TRUE(picture.IsLoaded());
    EXPECT_EQ(picture.GetWidth(), 62u);
    EXPECT_EQ(picture.GetHeight(), 71u);
    EXPECT_EQ(picture.FrameCount(), 6u);
    UINT cycle = 0;
    for (UINT frame = 0; frame < picture.FrameCount(); ++frame)
        cycle += FrameDelayMs(picture.Delays(), picture.DelayCount(), frame);
    EXPECT_EQ(cycle, 1200u);

    ImageEx missing(L"GIF9", L"GIF");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetLastStatus(), Gdiplus::InvalidParameter);
    EXPECT_FALSE(missing.StartAnimation());
}

TEST_F(DlgLoadingTest, TheServicesAnswerEndsTheDialog)
{
    StartService(true);
    CDlgLoading dialog;
    dialog.m_postOnStart = TRUE;
    dialog.m_applyParameter = 0;
    EXPECT_EQ(dialog.DoModal(), -1);
    ASSERT_EQ(s_requests.size(), 1u);
    EXPECT_EQ(s_requests[0].first, 0u);
    EXPECT_EQ(s_requests[0].second, 0);
    EXPECT_EQ(dialog.Picture(), nullptr);
}

TEST_F(DlgLoadingTest, WithoutServiceItEndsAfterItsTimerAndPostsNothing)
{
    CDlgLoading dialog;
    dialog.m_postOnStart = TRUE;
    const DWORD start = GetTickCount();
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_GE(GetTickCount() - start, 900u);
    EXPECT_TRUE(s_requests.empty());
}

// The sampled pixels of the ring, as the window shows them now.
std::vector<COLORREF> RingPixels(HWND window)
{
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(window);
    for (int y = 8; y < 50; y += 3)
        for (int x = 10; x < 52; x += 3)
            pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

TEST_F(DlgLoadingTest, ASilentServiceLeavesItOpenAnimatedAndDeafToEnterAndEscape)
{
    StartService(false);
    struct
    {
        RECT rect = {};
        LONG_PTR exStyle = 0;
        COLORREF key = 0;
        DWORD flags = 0;
        bool afterKeys = false;
        bool framesChange = false;
        bool threadRan = false;
    } seen;
    CDlgLoading dialog;
    dialog.m_postOnStart = TRUE;
    std::thread helper([&seen] {
        HWND window = wintest::WaitForWindow(TITLE_LOADING_DIALOG, 5000);
        // The title comes before the size: look once the modal loop shows the window.
        if (!window || !wintest::WaitFor([window] { return IsWindowVisible(window) != FALSE; }, 5000))
            return;
        GetWindowRect(window, &seen.rect);
        seen.exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        BYTE alpha = 0;
        GetLayeredWindowAttributes(window, &seen.key, &alpha, &seen.flags);
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            PostMessageW(window, WM_KEYDOWN, key, 0);
            PostMessageW(window, WM_KEYUP, key, 0);
        }
        // A drawn frame, then another one: the thread draws each over the last.
        auto drawn = [](const std::vector<COLORREF>& pixels) {
            for (COLORREF pixel : pixels)
                if (pixel != GetSysColor(COLOR_BTNFACE) && pixel != CLR_INVALID)
                    return true;
            return false;
        };
        std::vector<COLORREF> first;
        wintest::WaitFor([&] { return drawn(first = RingPixels(window)); }, 3000);
        seen.framesChange = wintest::WaitFor(
            [&] {
                const std::vector<COLORREF> now = RingPixels(window);
                return drawn(first) && drawn(now) && now != first;
            },
            3000);
        wintest::WaitFor([] { return s_requestCount > 0; }, 3000);
        seen.afterKeys = IsWindow(window) && IsWindowVisible(window);
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR result = dialog.DoModal();
    helper.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(seen.rect.right - seen.rect.left, 62);
    EXPECT_EQ(seen.rect.bottom - seen.rect.top, 71);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR(seen.rect.left + 31, screenWidth / 2, 2);
    EXPECT_NEAR(seen.rect.top + 35, screenHeight / 2, 2);
    EXPECT_TRUE(seen.exStyle & WS_EX_LAYERED);
    EXPECT_EQ(seen.key, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(seen.flags, static_cast<DWORD>(LWA_COLORKEY));
    EXPECT_TRUE(seen.afterKeys);
    EXPECT_TRUE(seen.framesChange);
    ASSERT_EQ(s_requests.size(), 1u);
}

// A service that never answers (one without a headset) cannot hold the launcher under the dialog for good.
TEST_F(DlgLoadingTest, ASilentServiceDoesNotHoldItOpenForGood)
{
    StartService(false);
    CDlgLoading dialog;
    dialog.m_postOnStart = TRUE;
    std::thread guard([] {
        HWND window = wintest::WaitForWindow(TITLE_LOADING_DIALOG, 5000);
        if (window && !wintest::WaitFor([window] { return !IsWindow(window); }, 10000))
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR result = dialog.DoModal();
    guard.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(s_requestCount, 1);
}

}  // namespace

namespace {

// The lighting view's cursor file loads as a cursor with its hotspot at the ring's centre.
TEST(SettingArt, TheForbiddenCursorLoadsWithItsHotspot)
{
    const std::wstring path = std::wstring(SETTING_ART_FOLDER) + L"skins\\Forbidden.cur";
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    ASSERT_TRUE(cursor);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 15u);
    EXPECT_EQ(info.yHotspot, 15u);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
}

}  // namespace
