// Setting.dll in the installed layout: in the real launcher the page appears inside the launcher's window and
// switching between two plugged devices unloads and loads the library again and again without the launcher
// crashing; in the launcher's host class in this process, where every call of the library is counted, the
// switches leave no objects behind.
#include "hubvane/SettingHost.h"
#include "hubvane/tests/SkinFixture.h"
#include "hubvane/tests/TestRegistry.h"
#include "public/ProgramMessages.h"
#include "tools/install/Install.h"
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

const WCHAR kSecondDevice[] = L"VELMARO PRO 2";

class LauncherHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wintest::CleanSystemState();
        m_folder = wintest::MakeTempFolder(L"host");
        hvtest::WriteSkinFixture(m_folder + L"art\\");
        install::Options options;
        options.root = m_folder + L"KALVOR QEV SYSTEM";
        options.build = SETTING_BUILD_DIR;
        options.art = m_folder + L"art";
        options.deviceArt = SETTING_ART_FOLDER;
        options.plugged = true;
        std::wstring log;
        ASSERT_TRUE(install::LayOut(options, &log)) << std::string(log.begin(), log.end());
        m_root = options.root + L"\\";
        // A second plugged device served by the same folder and library, so the page can switch.
        hvtest::RegisterDevice(kSecondDevice, kSecondDevice, (m_root + L"VELMARO PRO").c_str());
        hvtest::SetMachineString(kSecondDevice, L"Dll", L"Setting.dll");
        hvtest::CreateUserKey(kSecondDevice);
        hvtest::SetDevicePlug(kSecondDevice, 1);
        hvtest::WriteConfig(kSecondDevice, L"1");
    }
    void TearDown() override
    {
        m_process.End();
        wintest::CleanSystemState();
        wintest::RemoveTree(m_folder);
    }
    bool Start() { return m_process.Start(m_root + L"Hubvane.exe", std::wstring(), m_root); }
    static HWND Page(HWND launcher) { return FindWindowExW(launcher, nullptr, nullptr, TITLE_SETTINGS_PAGE); }
    // Asks the launcher for the next device (even rounds) or the previous one and waits for a new page.
    static bool SwitchPage(HWND launcher, int round, HWND* page)
    {
        PostMessageW(launcher, WM_KALVOR_DEVICE_SWITCH, 0, round % 2 ? -1 : 1);
        HWND next = nullptr;
        const bool switched = wintest::WaitFor(
            [&] {
                next = Page(launcher);
                return next != nullptr && next != *page;
            },
            10000);
        *page = next;
        return switched;
    }

    std::wstring m_folder, m_root;
    wintest::CChildProcess m_process;
};

TEST_F(LauncherHostTest, SwitchesLoadAndUnloadTheLibraryRepeatedly)
{
    ASSERT_TRUE(Start());
    HWND launcher = wintest::WaitForWindow(TITLE_LAUNCHER, 15000);
    ASSERT_NE(launcher, nullptr);
    HWND page = nullptr;
    ASSERT_TRUE(wintest::WaitFor([&] { return (page = Page(launcher)) != nullptr; }, 15000));
    // Visible once the launcher shows its own window.
    EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(page) != FALSE; }, 10000));

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(SwitchPage(launcher, round, &page));
        ASSERT_TRUE(m_process.Running());
    }
    EXPECT_TRUE(wintest::SaveScreenshot(m_folder + L"..\\setting_page.png"));

    PostMessageW(launcher, WM_CLOSE, 0, 0);
    ASSERT_TRUE(m_process.WaitForExit(10000));
    EXPECT_EQ(m_process.ExitCode(), 0u);
}

// The launcher's main window as far as the library sees it: its default processing goes to the host first.
CSettingHost* g_host = nullptr;

LRESULT CALLBACK LauncherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_host)
        g_host->RouteDefault(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The launcher's switch path is its host class alone, so the host runs here: the counter patches each
// Setting.dll the host loads before the host's first call into it.
TEST_F(LauncherHostTest, DeviceSwitchesLeaveNoObjectsBehind)
{
    wintest::CObjectCount count;
    wintest::CObjectCount::HookLoadsOf(L"Setting.dll");
    WNDCLASSW type = {};
    type.lpfnWndProc = LauncherProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"LauncherHostTestWindow";
    RegisterClassW(&type);
    HWND launcher = CreateWindowExW(0, type.lpszClassName, TITLE_LAUNCHER, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                    0, 900, 600, nullptr, nullptr, type.hInstance, nullptr);
    ASSERT_NE(launcher, nullptr);
    {
        CSettingHost host(launcher, [] { ADD_FAILURE() << "no device to show"; });
        g_host = &host;
        // The test's pumping is the launcher's own loop, until the host goes.
        wintest::SetMessageFilter([&host](MSG* msg) { return host.PreTranslate(msg); });
        struct FilterEnd
        {
            ~FilterEnd() { wintest::SetMessageFilter(nullptr); }
        } filterEnd;
        host.SwitchToDevice(host.Devices().FindIndexByName(L"VELMARO PRO"));
        HWND page = Page(launcher);
        ASSERT_NE(page, nullptr);
        wintest::ObjectCounts before;
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(SwitchPage(launcher, round, &page));
            wintest::DrainMessages();
            if (round == 1)
                before = count.Live();
        }
        EXPECT_TRUE(wintest::NoGrowth(before, count.Live()));
        host.UnInitPage();
        host.UnloadSettingDll();
        g_host = nullptr;
    }
    DestroyWindow(launcher);
    UnregisterClassW(type.lpszClassName, type.hInstance);
}

}  // namespace
