// The installed system for end-to-end tests: laid out in a temporary folder with the simulated headset
// plugged through the stand-ins; the HID service and the launcher started from their folders.
#pragma once

#include "outside/StandIn.h"
#include "public/ProgramMessages.h"
#include "public/SkinItem.h"
#include "tools/install/Install.h"
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/RealInput.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

// The property sets of the equaliser bands, in order.
inline std::vector<std::string> BandSets(const std::wstring& folder)
{
    return standin::LogLinesStarting(folder, "zembrol", "set device=1 name=EQ_Slider");
}

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wintest::CleanSystemState();
        m_folder = wintest::MakeTempFolder(L"e2e");
        install::Options options;
        options.root = m_folder + L"KALVOR QEV SYSTEM";
        options.build = SETTING_BUILD_DIR;
        options.art = LAUNCHER_ART_FOLDER;
        options.deviceArt = SETTING_ART_FOLDER;
        options.plugged = true;
        std::wstring log;
        ASSERT_TRUE(install::LayOut(options, &log)) << std::string(log.begin(), log.end());
        m_device = options.root + L"\\VELMARO PRO\\";
        m_launcherFolder = options.root + L"\\";
        m_standIns = standin::UseFreshFolder();
        SetEnvironmentVariableW(L"KALVOR_PAUSE_PERCENT", L"1");
        ASSERT_TRUE(standin::WriteCommand(m_standIns, "tramblex", "plug"));
    }
    void TearDown() override
    {
        m_launcher.End();
        m_service.End();
        // A service the page started is not this test's child.
        wintest::CleanSystemState();
        SetEnvironmentVariableW(L"KALVOR_STANDIN_DIR", nullptr);
        SetEnvironmentVariableW(L"KALVOR_PAUSE_PERCENT", nullptr);
        wintest::RemoveTree(m_standIns);
        wintest::RemoveTree(m_folder);
    }

    void StartService()
    {
        ASSERT_TRUE(m_service.Start(m_device + L"VELMARO RAVIVA.exe", std::wstring(), m_device));
        ASSERT_NE(wintest::WaitForWindow(TITLE_HID_SERVICE, 15000), nullptr);
    }
    // The launcher and its page, shown.
    HWND StartLauncher()
    {
        if (!m_launcher.Start(m_launcherFolder + L"Hubvane.exe", std::wstring(), m_launcherFolder))
            return nullptr;
        HWND launcher = wintest::WaitForWindow(TITLE_LAUNCHER, 15000);
        if (!launcher)
            return nullptr;
        HWND page = nullptr;
        wintest::WaitFor(
            [&] {
                page = FindWindowExW(launcher, nullptr, nullptr, TITLE_SETTINGS_PAGE);
                return page && IsWindowVisible(page);
            },
            15000);
        return page;
    }

    // The rectangle of a skin item of the installed device folder's skin file, in page coordinates.
    _SkinItemInfo SkinItem(LPCWSTR file, LPCWSTR section, LPCWSTR key) const
    {
        WCHAR value[256] = {};
        GetPrivateProfileStringW(section, key, L"", value, 256, (m_device + L"skins\\" + file).c_str());
        _SkinItemInfo item = {};
        ParseSkinItem(value, item);
        return item;
    }
    void MoveTo(HWND page, int x, int y)
    {
        POINT point = {x, y};
        ClientToScreen(page, &point);
        wintest::MoveMouseTo(point);
    }
    // Brings the launcher to the front until it is the window at the page point: another program's window
    // (the tray the page starts, say) may still cover it.
    bool LauncherOnTopAt(HWND page, int x, int y)
    {
        HWND launcher = GetAncestor(page, GA_ROOT);
        return wintest::WaitFor(
            [&] {
                SetForegroundWindow(launcher);
                POINT point = {x, y};
                ClientToScreen(page, &point);
                return GetAncestor(WindowFromPoint(point), GA_ROOT) == launcher;
            },
            10000);
    }
    // A left click with real input at the middle of a skin item; true when the item exists.
    bool Click(HWND page, LPCWSTR file, LPCWSTR section, LPCWSTR key)
    {
        const _SkinItemInfo item = SkinItem(file, section, key);
        if (item.right <= item.left || item.bottom <= item.top)
            return false;
        if (!LauncherOnTopAt(page, (item.left + item.right) / 2, (item.top + item.bottom) / 2))
            return false;
        MoveTo(page, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
        wintest::MouseButton(MOUSEEVENTF_LEFTDOWN);
        wintest::MouseButton(MOUSEEVENTF_LEFTUP);
        return true;
    }

    // Drags band 3 with real input from the middle of its slider to its bottom end: the most cut, step 40.
    void DragBandThreeDown(HWND page)
    {
        const _SkinItemInfo item = SkinItem(L"skin_steeings.ini", L"SLIDERS", L"3");
        ASSERT_GT(item.bottom, item.top);
        const int x = (item.left + item.right) / 2;
        const int from = (item.top + item.bottom) / 2, to = item.bottom - 1;
        ASSERT_TRUE(LauncherOnTopAt(page, x, from));
        auto move = [&](int y) { MoveTo(page, x, y); };
        move(from);
        wintest::MouseButton(MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 5; ++step)
            move(from + (to - from) * step / 5);
        wintest::MouseButton(MOUSEEVENTF_LEFTUP);
    }

    // Waits for the drag's last band 3 set after the first skip sets: every one band 3's, the last step 40.
    void ExpectBandThreeDragged(size_t skip)
    {
        const std::string last = "set device=1 name=EQ_Slider3 channel=none value=-20 result=0";
        EXPECT_TRUE(wintest::WaitFor(
            [&] {
                const std::vector<std::string> sets = BandSets(m_standIns);
                return sets.size() > skip && sets.back() == last;
            },
            10000));
        const std::vector<std::string> sets = BandSets(m_standIns);
        ASSERT_GT(sets.size(), skip);
        for (size_t index = skip; index < sets.size(); ++index)
            EXPECT_EQ(sets[index].rfind("set device=1 name=EQ_Slider3 ", 0), 0u) << sets[index];
    }

    std::wstring m_folder, m_device, m_launcherFolder, m_standIns;
    wintest::CChildProcess m_service, m_launcher;
};

}  // namespace e2e
