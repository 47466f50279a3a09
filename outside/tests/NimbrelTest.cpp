// Nimbrel.exe stand-in started as the service starts it: one instance, the message log, and WM_CLOSE.
#include "outside/control/StandInText.h"
#include "outside/tests/StandInTestFolder.h"
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

using standin_test::LogHas;

bool StartNimbrel(wintest::CChildProcess& process)
{
    return process.Start(wintest::ProgramFolder() + L"Nimbrel.exe");
}

TEST(NimbrelTest, OneInstanceLogsProgramMessagesAndEndsOnClose)
{
    wintest::CChildProcess first;
    ASSERT_TRUE(StartNimbrel(first));
    HWND window = wintest::WaitForWindow(standin::kNimbrelTitle);
    ASSERT_TRUE(window);
    EXPECT_FALSE(IsWindowVisible(window));

    wintest::CChildProcess second;
    ASSERT_TRUE(StartNimbrel(second));
    ASSERT_TRUE(second.WaitForExit(5000));
    EXPECT_EQ(window, FindWindowW(NULL, standin::kNimbrelTitle));

    UINT devSync = RegisterWindowMessageW(L"KALVOR_DEV_SYNC");
    PostMessageW(window, 0x5401, 0, 1);
    PostMessageW(window, devSync, 2, 3);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(5000));

    std::vector<std::string> log = standin::ReadLog(standin_test::Folder(), "nimbrel");
    ASSERT_EQ(6u, log.size());
    EXPECT_EQ(0u, log[0].find("start pid="));
    EXPECT_EQ(0u, log[1].find("second-instance pid="));
    EXPECT_EQ("message msg=5401 wParam=0 lParam=1", log[2]);
    EXPECT_EQ("message msg=" + standin::Hex(devSync) + " wParam=2 lParam=3 name=KALVOR_DEV_SYNC", log[3]);
    EXPECT_EQ("message msg=10 wParam=0 lParam=0", log[4]);
    EXPECT_EQ(0u, log[5].find("end pid="));
    EXPECT_FALSE(FindWindowW(NULL, standin::kNimbrelTitle));
}

}  // namespace
