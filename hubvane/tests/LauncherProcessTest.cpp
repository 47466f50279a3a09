// The launcher as a process, in the installed layout: its window, shape and page; one copy at a
// time; the no-device warning; the device shown last recorded at exit.
#include "hubvane/tests/SkinFixture.h"
#include "hubvane/tests/TestRegistry.h"
#include "tools/install/Install.h"
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace {

const WCHAR kTitle[] = L"KALVOR QEV SYSTEM";

class LauncherProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wintest::CleanSystemState();
        m_folder = wintest::MakeTempFolder(L"launch");
        WriteArt();
        install::Options options;
        options.root = m_folder + L"KALVOR QEV SYSTEM";
        options.build = HUBVANE_BUILD_DIR;
        options.art = m_folder + L"art";
        options.deviceArt = HUBVANE_PAGE_ART;
        options.plugged = true;
        std::wstring log;
        ASSERT_TRUE(install::LayOut(options, &log)) << std::string(log.begin(), log.end());
        m_root = options.root + L"\\";
    }
    void TearDown() override
    {
        m_processes.clear();
        wintest::CleanSystemState();
        wintest::RemoveTree(m_folder);
    }

    void WriteArt() { hvtest::WriteSkinFixture(m_folder + L"art\\"); }

    // The stand-in page, so the window has something drawn on it.
    void InstallStubPage()
    {
        ASSERT_TRUE(CopyFileW((wintest::ProgramFolder() + L"Setting.dll").c_str(),
                              (m_root + L"VELMARO PRO\\Setting.dll").c_str(), FALSE));
    }

    // A launcher from the installed folder, ended by the tear-down; null when it did not start.
    wintest::CChildProcess* Start(const std::vector<wintest::CChildProcess::Variable>& variables = {})
    {
        wintest::CChildProcess launcher;
        if (!launcher.Start(m_root + L"Hubvane.exe", std::wstring(), m_root, variables))
            return nullptr;
        m_processes.push_back(std::move(launcher));
        return &m_processes.back();
    }

    static int CountLauncherWindows()
    {
        const std::vector<HWND> windows = wintest::TopLevelWindows(kTitle);
        return static_cast<int>(std::count_if(windows.begin(), windows.end(), IsWindowVisible));
    }

    std::wstring m_folder, m_root;
    std::deque<wintest::CChildProcess> m_processes;  // a deque: Start hands out references
};

TEST_F(LauncherProcessTest, ShowsTheSkinnedWindowWithItsPage)
{
    InstallStubPage();
    ASSERT_NE(Start(), nullptr);
    HWND launcher = wintest::WaitForWindow(kTitle, 10000);
    ASSERT_NE(launcher, nullptr);
    // The title comes before the skin; the page comes after it.
    ASSERT_TRUE(wintest::WaitFor([&] { return FindWindowExW(launcher, NULL, L"HubvaneStubPage", NULL) != NULL; }));

    RECT rect = {};
    GetWindowRect(launcher, &rect);
    EXPECT_EQ(rect.right - rect.left, hvtest::kMaskWidth);
    EXPECT_EQ(rect.bottom - rect.top, hvtest::kMaskHeight);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(launcher, region), ERROR);
    HRGN expected = CreateRectRgn(hvtest::kMaskInset, hvtest::kMaskInset, hvtest::kMaskWidth - hvtest::kMaskInset,
                                  hvtest::kMaskHeight - hvtest::kMaskInset);
    EXPECT_TRUE(EqualRgn(region, expected));
    DeleteObject(expected);
    DeleteObject(region);

    // The page is drawn: the window's pixels on screen are not all one colour.
    std::set<COLORREF> colours;
    ASSERT_TRUE(wintest::WaitFor([&] {
        colours.clear();
        HDC screen = GetDC(NULL);
        for (int y = rect.top + 20; y < rect.bottom - 20; y += 30)
            colours.insert(GetPixel(screen, (rect.left + rect.right) / 2, y));
        ReleaseDC(NULL, screen);
        return colours.size() > 1;
    }));
    EXPECT_TRUE(wintest::SaveScreenshot(wintest::ProgramFolder() + L"launcher.png"));

    PostMessageW(launcher, WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_processes[0].WaitForExit(10000));
}

// The page hears of a device change through the main window's default processing and the launcher
// ends once its device has gone and the page agrees.
TEST_F(LauncherProcessTest, DeviceChangeReachesThePageAndEndsTheLauncher)
{
    InstallStubPage();
    const std::wstring log = m_folder + L"stub.log";
    ASSERT_NE(Start({{L"HUBVANE_STUB_LOG", log}}), nullptr);
    HWND launcher = wintest::WaitForWindow(kTitle, 10000);
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(wintest::WaitFor([&] { return FindWindowExW(launcher, NULL, L"HubvaneStubPage", NULL) != NULL; }));

    PostMessageW(launcher, WM_USER + 1, 7, 8);
    hvtest::SetDevicePlug(L"VELMARO PRO", 0);
    PostMessageW(launcher, 0x5401, 0, 1);
    EXPECT_TRUE(m_processes[0].WaitForExit(10000));
    const std::wstring calls = hvtest::TakeFile(log);
    EXPECT_NE(calls.find(L"InitialPageInfo 1\nSetPreAndNextDev [] []\n"), std::wstring::npos)
        << std::string(calls.begin(), calls.end());
    EXPECT_NE(calls.find(L"ProcessFunction 0x401 7 8\n"), std::wstring::npos);
    EXPECT_NE(calls.find(L"ProcessFunction 0x5401 0 0\n"), std::wstring::npos);
    EXPECT_NE(calls.find(L"UnIntialPageInfo\n"), std::wstring::npos);
}

// Once a device has been shown the launcher's folder is the device's: the warning of a switch to a side
// with no plugged device takes its pictures and captions from there, so the installer puts them there too.
TEST_F(LauncherProcessTest, SwitchToASideWithNoPluggedDeviceShowsTheSkinnedWarning)
{
    InstallStubPage();
    ASSERT_NE(Start(), nullptr);
    HWND launcher = wintest::WaitForWindow(kTitle, 10000);
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(wintest::WaitFor([&] { return FindWindowExW(launcher, NULL, L"HubvaneStubPage", NULL) != NULL; }));

    PostMessageW(launcher, 0x5400, 0, 1);
    HWND warning = wintest::WaitForWindow(L"QX4BWaning", 10000);
    ASSERT_NE(warning, nullptr);
    hvtest::ExpectWarningPlacement(warning);
    // Style 0: the OK button at BUTTON_OK_3 and the title label, nothing else.
    std::vector<RECT> buttons;
    for (HWND child = GetWindow(warning, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = {};
        GetWindowRect(child, &rect);
        MapWindowPoints(NULL, warning, reinterpret_cast<POINT*>(&rect), 2);
        buttons.push_back(rect);
    }
    const RECT ok = {170, 80, 230, 110}, title = {0, 0, 240, 24};
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(EqualRect(&buttons[0], &ok));
    EXPECT_TRUE(EqualRect(&buttons[1], &title));
    // The picture is painted: the fixture's checkerboard outside the buttons.
    EXPECT_TRUE(wintest::WaitFor([&] {
        HDC screen = GetDC(NULL);
        const COLORREF dark = GetPixel(screen, 4, 60), light = GetPixel(screen, 12, 60);
        ReleaseDC(NULL, screen);
        return dark == RGB(40, 40, 48) && light == RGB(200, 200, 200);
    }));
    EXPECT_TRUE(wintest::SaveScreenshot(wintest::ProgramFolder() + L"warning_after_switch.png"));
    PostMessageW(warning, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(m_processes[0].WaitForExit(10000));
}

TEST_F(LauncherProcessTest, SecondLauncherEndsAtOnce)
{
    ASSERT_NE(Start(), nullptr);
    HWND first = wintest::WaitForWindow(kTitle, 10000);
    ASSERT_NE(first, nullptr);
    // The window has its title before it is shown; count once it is.
    ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(first) != FALSE; }));
    wintest::CChildProcess* second = Start();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->WaitForExit(10000));
    EXPECT_EQ(CountLauncherWindows(), 1);
    EXPECT_EQ(wintest::WaitForWindow(kTitle, 100), first);
}

TEST_F(LauncherProcessTest, RecordsTheShownDeviceAtExit)
{
    ASSERT_NE(Start(), nullptr);
    HWND launcher = wintest::WaitForWindow(kTitle, 10000);
    ASSERT_NE(launcher, nullptr);
    PostMessageW(launcher, WM_CLOSE, 0, 0);
    ASSERT_TRUE(m_processes[0].WaitForExit(10000));

    WCHAR name[64] = {};
    DWORD bytes = sizeof(name);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalvor\\GamingDevice", L"ExitDeviceName", RRF_RT_REG_SZ, NULL,
                           name, &bytes),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, L"VELMARO PRO");
}

TEST_F(LauncherProcessTest, NoDeviceShowsTheWarningThenEnds)
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kalvor\\GamingDevice");
    ASSERT_NE(Start(), nullptr);
    HWND warning = wintest::WaitForWindow(L"QX4BWaning", 10000);
    ASSERT_NE(warning, nullptr);
    hvtest::ExpectWarningPlacement(warning);
    PostMessageW(warning, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(m_processes[0].WaitForExit(10000));
}

}  // namespace
