// OSD.exe as a process: one instance, the hidden trigger window, and the popups its triggers show.
#include "osd/OsdLayout.h"
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool StartOsd(wintest::CChildProcess& process)
{
    return process.Start(wintest::ProgramFolder() + L"OSD.exe");
}

// Every top-level window titled "OSD Show".
std::vector<HWND> Popups()
{
    return wintest::TopLevelWindows(kOsdPopupTitle);
}

// The share of points in the rectangle (an 8-pixel grid) where the screen is not black, the empty Xvfb screen.
double ScreenCoverage(const RECT& rect)
{
    HDC screen = GetDC(nullptr);
    int drawn = 0, total = 0;
    for (int y = rect.top + 4; y < rect.bottom; y += 8)
        for (int x = rect.left + 4; x < rect.right; x += 8, ++total)
            drawn += (GetPixel(screen, x, y) & 0xFFFFFF) != 0;
    ReleaseDC(nullptr, screen);
    return total ? static_cast<double>(drawn) / total : 0;
}

class OsdProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wintest::CleanSystemState();
        ASSERT_TRUE(StartOsd(m_process));
        m_trigger = wintest::WaitForWindow(kOsdTriggerTitle);
        ASSERT_TRUE(m_trigger);
    }

    void TearDown() override
    {
        m_process.End();
        wintest::CleanSystemState();
    }

    // Sends a trigger; the popup it asks for exists when this returns.
    void Trigger(UINT message, WPARAM type, LPARAM value = 0)
    {
        DWORD_PTR result = 1;
        ASSERT_TRUE(SendMessageTimeoutW(m_trigger, message, type, value, SMTO_NORMAL, 5000, &result));
        EXPECT_EQ(0u, result);
    }

    // Waits until no popup is left; the time it took from start, or -1 when one stayed.
    long WaitGoneSince(DWORD start)
    {
        if (!wintest::WaitFor([] { return Popups().empty(); }, 6000))
            return -1;
        return static_cast<long>(GetTickCount() - start);
    }

    // The one popup on show, checked as layered, topmost, visible, of OSD.exe, of the size and at the place given.
    void ExpectOnePopup(int width, int height)
    {
        std::vector<HWND> popups = Popups();
        ASSERT_EQ(1u, popups.size());
        HWND popup = popups[0];
        DWORD owner = 0;
        GetWindowThreadProcessId(popup, &owner);
        EXPECT_EQ(m_process.Id(), owner);
        EXPECT_TRUE(IsWindowVisible(popup));
        // The popup never takes the activation from the user's program.
        EXPECT_NE(popup, GetForegroundWindow());
        LONG_PTR exStyle = GetWindowLongPtrW(popup, GWL_EXSTYLE);
        EXPECT_TRUE(exStyle & WS_EX_LAYERED);
        EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
        EXPECT_FALSE(GetWindowLongPtrW(popup, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
        RECT rect;
        GetWindowRect(popup, &rect);
        POINT place = OsdPopupPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
        EXPECT_EQ(place.x, rect.left);
        EXPECT_EQ(place.y, rect.top);
        EXPECT_EQ(width, rect.right - rect.left);
        EXPECT_EQ(height, rect.bottom - rect.top);
        // The layered update reached the screen: the picture's card covers much of the window.
        EXPECT_GT(ScreenCoverage(rect), 0.5);
    }

    wintest::CChildProcess m_process;
    HWND m_trigger = nullptr;
};

TEST_F(OsdProcessTest, SecondInstanceEndsAtOnceAndTheTriggerWindowStaysHidden)
{
    EXPECT_FALSE(IsWindowVisible(m_trigger));
    EXPECT_EQ(WS_POPUP,
              static_cast<DWORD>(GetWindowLongPtrW(m_trigger, GWL_STYLE)) & (WS_POPUP | WS_CHILD | WS_CAPTION));
    RECT rect;
    GetWindowRect(m_trigger, &rect);
    EXPECT_EQ(100, rect.left);
    EXPECT_EQ(100, rect.right - rect.left);

    wintest::CChildProcess second;
    ASSERT_TRUE(StartOsd(second));
    EXPECT_TRUE(second.WaitForExit(5000));
    EXPECT_TRUE(m_process.Running());
    EXPECT_EQ(m_trigger, FindWindowW(nullptr, kOsdTriggerTitle));
}

TEST_F(OsdProcessTest, TriggerShowsOneLayeredTopmostPopupForItsTime)
{
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM type;
        LPARAM value;
        int width, height;
        long time;
    };
    const Case cases[] = {
        {"play/pause", WM_KALVOR_OSD_SHOW, OSD_PLAY_PAUSE, 0, 128, 128, 1500},
        {"volume 37", WM_KALVOR_OSD_SHOW_VALUE, OSD_VOLUME, 37, 271, 221, 2000},
        {"resolution 1600", WM_KALVOR_OSD_SHOW_VALUE, OSD_DPI_X, 1600, 533, 226, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD start = GetTickCount();
        Trigger(c.message, c.type, c.value);
        ExpectOnePopup(c.width, c.height);
        long gone = WaitGoneSince(start);
        EXPECT_GE(gone, c.time - 100);
    }
}

TEST_F(OsdProcessTest, NewTriggerReplacesThePopupOnShow)
{
    Trigger(WM_KALVOR_OSD_SHOW_VALUE, OSD_DPI_X, 1600);
    ExpectOnePopup(533, 226);
    // Guards quick triggers leaving two popups (one that was asked to close still found by its title):
    // triggers queued behind each other never show two popups, and the last one stays.
    DWORD start = GetTickCount();
    for (WPARAM type : {OSD_MUTE, OSD_VOLUME, OSD_PROFILE_2, OSD_NEXT_TRACK, OSD_VOLUME_ALT, OSD_UNMUTE})
        PostMessageW(m_trigger, WM_KALVOR_OSD_SHOW, type, 0);
    PostMessageW(m_trigger, WM_KALVOR_OSD_SHOW_VALUE, OSD_DPI_Y, 800);
    size_t most = 0;
    auto lastOnShow = [&] {
        std::vector<HWND> popups = Popups();
        most = std::max(most, popups.size());
        RECT rect = {};
        return popups.size() == 1 && IsWindowVisible(popups[0]) && GetWindowRect(popups[0], &rect)
            && rect.bottom - rect.top == 226;
    };
    ASSERT_TRUE(wintest::WaitFor(lastOnShow));
    EXPECT_EQ(1u, most);
    ExpectOnePopup(533, 226);
    // The last popup gets its full time even though the one it replaced had its timer running.
    long gone = WaitGoneSince(start);
    EXPECT_GE(gone, 1900);
    EXPECT_EQ(1u, most);
}

TEST_F(OsdProcessTest, TypesWithoutPictureShowNothingAndEndThePopupOnShow)
{
    for (WPARAM type : {0, 8, 16, 21, 30, 4096}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Trigger(WM_KALVOR_OSD_SHOW, type);
        EXPECT_TRUE(Popups().empty());
        Trigger(WM_KALVOR_OSD_SHOW_VALUE, type, 1600);
        EXPECT_TRUE(Popups().empty());
    }
    Trigger(WM_KALVOR_OSD_SHOW, OSD_PROFILE_1);
    ASSERT_EQ(1u, Popups().size());
    Trigger(WM_KALVOR_OSD_SHOW, 8);
    EXPECT_TRUE(Popups().empty());
}

}  // namespace
