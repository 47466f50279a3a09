// Start-up and shut-down of the service process: single instance, plug state at start, and the order
// of the shut-down notices.
#include "pelkohid_win8/tests/ServiceProcess.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace service_test {
namespace {

using ServiceStartTest = ServiceTest;

TEST_F(ServiceStartTest, SecondCopyEndsAtOnceAndTheFirstKeepsRunning)
{
    Start();
    HWND first = Window();
    wintest::CChildProcess second = LaunchService();
    ASSERT_NE(nullptr, second.Handle());
    EXPECT_TRUE(second.WaitForExit(10000));
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(first, FindWindowW(nullptr, TITLE_HID_SERVICE));
    // Only the first copy opened monitoring.
    EXPECT_EQ(1u, Log("tramblex", "open ").size());
}

TEST_F(ServiceStartTest, MonitoringThatCannotOpenGivesPlugZeroAndStillStartsTheTray)
{
    CreateDeviceKey();
    Command("tramblex", "plug\nfail open 1");
    Start();
    ExpectPlugState(0);
    EXPECT_TRUE(WaitForLog("nimbrel", "second-instance"));
    // The store holds the validated block: the first profile and the header defaults.
    EXPECT_EQ(8, ConfigInt(L"Setting", L"MouseButtons"));
    EXPECT_EQ(2, ConfigInt(L"Setting", L"PollingRate"));
    EXPECT_EQ(1, ConfigInt(L"Setting", L"TrayEnabled"));
    EXPECT_EQ(0, ConfigInt(L"ProfileData", L"Mode_1"));
}

TEST_F(ServiceStartTest, PlugStateIsWrittenAtStartWithMonitoringOpen)
{
    CreateDeviceKey();
    Start();
    ExpectPlugState(1);
    // Hidden, and never in the task bar.
    EXPECT_FALSE(IsWindowVisible(Window()));
    EXPECT_EQ(static_cast<LONG_PTR>(WS_EX_TOOLWINDOW), GetWindowLongPtrW(Window(), GWL_EXSTYLE));
}

TEST_F(ServiceStartTest, ClosingPostsToSettingsWindowsAndTrayBeforeMonitoringStops)
{
    // Full pauses, so the 1000 ms between the notices and the close of monitoring is observable.
    Start(100);
    m_peers->Clear();
    PostMessageW(Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForMessages(TITLE_TRAY, WM_CLOSE, 1));
    EXPECT_TRUE(Log("tramblex", "close").empty()) << "monitoring stopped before the notices";
    for (LPCWSTR title :
         {TITLE_SETTINGS_PAGE, TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE}) {
        EXPECT_TRUE(WaitForMessages(title, WM_CLOSE, 1)) << title;
    }
    EXPECT_TRUE(WaitForLog("tramblex", "close"));
    Stop();
    EXPECT_EQ(0u, CountOf(TITLE_LAUNCHER, WM_CLOSE));
}

}  // namespace
}  // namespace service_test
