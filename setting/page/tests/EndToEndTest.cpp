// The installed system end to end, on the launcher's own art (its page fills the launcher): the simulated headset plugged through the stand-ins, the HID service
// and the launcher started from their folders, and the page's band 3 dragged with real mouse input, seen
// in the driver properties the service writes.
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

namespace {

// The property sets of the equaliser bands, in order.
std::vector<std::string> BandSets(const std::wstring& folder)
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

    // Drags band 3 with real input from the middle of its slider to its bottom end: the most cut, step 40.
    void DragBandThreeDown(HWND page)
    {
        WCHAR value[256] = {};
        GetPrivateProfileStringW(L"SLIDERS", L"3", L"", value, 256, (m_device + L"skins\\skin_steeings.ini").c_str());
        _SkinItemInfo item = {};
        ParseSkinItem(value, item);
        ASSERT_GT(item.bottom, item.top);
        const int x = (item.left + item.right) / 2;
        const int from = (item.top + item.bottom) / 2, to = item.bottom - 1;
        auto screen = [&](int y) {
            POINT point = {x, y};
            ClientToScreen(page, &point);
            return point;
        };
        auto move = [&](int y) { wintest::MoveMouseTo(screen(y)); };
        // Another program's window (the tray the page starts, say) may still cover the slider.
        HWND launcher = GetAncestor(page, GA_ROOT);
        ASSERT_TRUE(wintest::WaitFor(
            [&] {
                SetForegroundWindow(launcher);
                return GetAncestor(WindowFromPoint(screen(from)), GA_ROOT) == launcher;
            },
            10000));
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

TEST_F(EndToEndTest, StartUpRefreshThenADraggedBandReachTheDriver)
{
    StartService();
    const size_t before = BandSets(m_standIns).size();
    HWND page = StartLauncher();
    ASSERT_NE(page, nullptr);
    // The start-up refresh: the ten bands in order.
    ASSERT_TRUE(wintest::WaitFor([&] { return BandSets(m_standIns).size() >= before + 10; }, 10000));
    const std::vector<std::string> refresh = BandSets(m_standIns);
    for (int band = 1; band <= 10; ++band) {
        const std::string name = "set device=1 name=EQ_Slider" + std::to_string(band) + " ";
        EXPECT_EQ(refresh[before + band - 1].rfind(name, 0), 0u) << refresh[before + band - 1];
    }
    DragBandThreeDown(page);
    ExpectBandThreeDragged(before + 10);
}

TEST_F(EndToEndTest, PageStartsTheMissingServiceAndTheDragReachesTheDriver)
{
    ASSERT_EQ(FindWindowW(nullptr, TITLE_HID_SERVICE), nullptr);
    HWND page = StartLauncher();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(wintest::WaitForWindow(TITLE_HID_SERVICE, 15000), nullptr);
    // The service's own start-up settles before the drag.
    HWND service = FindWindowW(nullptr, TITLE_HID_SERVICE);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(service, WM_KALVOR_DEVICE_PLUG, 0, 0, SMTO_NORMAL, 20000, &result));
    // A sent message overtakes the page's posted start-up bands: wait until no band has come for a second.
    size_t before = BandSets(m_standIns).size();
    DWORD quietSince = GetTickCount();
    ASSERT_TRUE(wintest::WaitFor(
        [&] {
            const size_t now = BandSets(m_standIns).size();
            if (now != before) {
                before = now;
                quietSince = GetTickCount();
            }
            return GetTickCount() - quietSince >= 1000;
        },
        20000));
    DragBandThreeDown(page);
    ExpectBandThreeDragged(before);
    EXPECT_EQ(wintest::TopLevelWindows(TITLE_HID_SERVICE).size(), 1u);
}

}  // namespace
