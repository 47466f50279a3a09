// Posting by title: to windows that exist, and nothing when they do not.
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct WindowCloser
{
    void operator()(HWND window) const { DestroyWindow(window); }
};
using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

Window MakeWindow(LPCWSTR title, HWND parent = NULL)
{
    return Window(CreateWindowExW(0, L"STATIC", title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, NULL,
                                  GetModuleHandleW(NULL), NULL));
}

// The posted messages of this number waiting for window, removed as they are counted.
int TakePosted(HWND window, UINT message)
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, message, message, PM_REMOVE))
        ++count;
    return count;
}

class ProgramMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { wintest::CleanSystemState(); }
};

TEST_F(ProgramMessagesTest, PostsOnlyToWindowsThatExist)
{
    EXPECT_FALSE(PostToWindowTitled(TITLE_HID_SERVICE, WM_KALVOR_SET_EQ_BAND, 3, 40));
    EXPECT_EQ(FindChildWindow(TITLE_LAUNCHER, TITLE_SETTINGS_PAGE), (HWND)NULL);

    Window service = MakeWindow(TITLE_HID_SERVICE);
    ASSERT_TRUE(service);
    EXPECT_TRUE(PostToWindowTitled(TITLE_HID_SERVICE, WM_KALVOR_SET_EQ_BAND, 3, 40));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, service.get(), WM_KALVOR_SET_EQ_BAND, WM_KALVOR_SET_EQ_BAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(msg.lParam, 40);

    service.reset();
    EXPECT_FALSE(PostToWindowTitled(TITLE_HID_SERVICE, WM_KALVOR_SET_EQ_BAND, 3, 40));
}

TEST_F(ProgramMessagesTest, SettingsWindowsGetTheNoticeWhereTheyExist)
{
    EXPECT_EQ(PostToSettingsWindows(WM_KALVOR_DEVICE_PLUG), 0);

    // A page without its launcher parent is not the page.
    Window orphanPage = MakeWindow(TITLE_SETTINGS_PAGE);
    EXPECT_EQ(PostToSettingsWindows(WM_KALVOR_DEVICE_PLUG), 0);

    Window launcher = MakeWindow(TITLE_LAUNCHER);
    Window page = MakeWindow(TITLE_SETTINGS_PAGE, launcher.get());
    Window manager = MakeWindow(TITLE_MANAGE_PROFILE);
    ASSERT_TRUE(launcher && page && manager);
    EXPECT_EQ(FindChildWindow(TITLE_LAUNCHER, TITLE_SETTINGS_PAGE), page.get());

    EXPECT_EQ(PostToSettingsWindows(WM_KALVOR_DEVICE_PLUG), 2);
    EXPECT_EQ(TakePosted(page.get(), WM_KALVOR_DEVICE_PLUG), 1);
    EXPECT_EQ(TakePosted(manager.get(), WM_KALVOR_DEVICE_PLUG), 1);
    EXPECT_EQ(TakePosted(launcher.get(), WM_KALVOR_DEVICE_PLUG), 0);
    EXPECT_EQ(TakePosted(orphanPage.get(), WM_KALVOR_DEVICE_PLUG), 0);
}

}  // namespace
