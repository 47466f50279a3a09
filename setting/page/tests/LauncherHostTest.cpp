// Setting.dll in the real launcher, in the installed layout: the page appears inside the launcher's window, and
// switching between two plugged devices unloads and loads the library again and again without the launcher
// crashing or its object counts growing.
#include "hubvane/tests/SkinFixture.h"
#include "hubvane/tests/TestRegistry.h"
#include "public/ProgramMessages.h"
#include "tools/install/Install.h"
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
        if (m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 1);
            WaitForSingleObject(m_process.hProcess, 5000);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        wintest::CleanSystemState();
        wintest::RemoveTree(m_folder);
    }
    bool Start()
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        std::wstring command = L"\"" + m_root + L"Hubvane.exe\"";
        return CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, m_root.c_str(), &startup, &m_process) != FALSE;
    }
    static HWND Page(HWND launcher) { return FindWindowExW(launcher, nullptr, nullptr, TITLE_SETTINGS_PAGE); }

    std::wstring m_folder, m_root;
    PROCESS_INFORMATION m_process = {};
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

    DWORD gdi = 0, user = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        PostMessageW(launcher, WM_KALVOR_DEVICE_SWITCH, 0, round % 2 ? -1 : 1);
        HWND next = nullptr;
        ASSERT_TRUE(wintest::WaitFor([&] {
            next = Page(launcher);
            return next != nullptr && next != page;
        }, 10000));
        page = next;
        ASSERT_EQ(WaitForSingleObject(m_process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        if (round == 1) {
            gdi = GetGuiResources(m_process.hProcess, GR_GDIOBJECTS);
            user = GetGuiResources(m_process.hProcess, GR_USEROBJECTS);
        }
    }
    // A few objects of slack for whatever the launcher itself was doing meanwhile.
    EXPECT_LE(GetGuiResources(m_process.hProcess, GR_GDIOBJECTS), gdi + 4);
    EXPECT_LE(GetGuiResources(m_process.hProcess, GR_USEROBJECTS), user + 4);
    EXPECT_TRUE(wintest::SaveScreenshot(m_folder + L"..\\setting_page.png"));

    PostMessageW(launcher, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(m_process.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(m_process.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

}  // namespace
