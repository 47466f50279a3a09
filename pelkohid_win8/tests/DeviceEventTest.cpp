// Arrival and removal of the headset's interfaces through the HID library: the device list, the plug
// state and firmware version in config.ini and the registry, and the notices each peer receives.
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/tests/ServiceProcess.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace service_test {
namespace {

using DeviceEventTest = ServiceTest;

// The messages a peer received, as (message, wParam, lParam) triples.
std::vector<std::vector<LONG_PTR>> Messages(const std::vector<Received>& received)
{
    std::vector<std::vector<LONG_PTR>> result;
    for (const Received& r : received)
        result.push_back({static_cast<LONG_PTR>(r.message), static_cast<LONG_PTR>(r.wParam), r.lParam});
    return result;
}

const std::vector<LONG_PTR> kClose = {WM_CLOSE, 0, 0};
const std::vector<LONG_PTR> kChangedToTray = {WM_KALVOR_DEVICE_CHANGED, 0, 0};
const std::vector<LONG_PTR> kChangedToLauncher = {WM_KALVOR_DEVICE_CHANGED, 0, 1};
const std::vector<LONG_PTR> kPlug = {WM_KALVOR_DEVICE_PLUG, 0, 0};

TEST_F(DeviceEventTest, TwoInterfacesInAndOut)
{
    CreateDeviceKey();
    Start();
    m_peers->Clear();
    ASSERT_TRUE(Command("tramblex", "plug FF01 FF00"));
    // The last dialog's WM_CLOSE is the last post of the second arrival.
    ASSERT_TRUE(WaitForMessages(TITLE_MANAGE_PROFILE, WM_CLOSE, 2));
    wintest::DrainMessages();
    EXPECT_EQ((std::vector<std::vector<LONG_PTR>>{kChangedToLauncher, kChangedToLauncher}),
              Messages(m_peers->Of(TITLE_LAUNCHER)));
    EXPECT_EQ((std::vector<std::vector<LONG_PTR>>{kChangedToTray, kChangedToTray}), Messages(m_peers->Of(TITLE_TRAY)));
    EXPECT_EQ((std::vector<std::vector<LONG_PTR>>{kPlug, kPlug}), Messages(m_peers->Of(TITLE_SETTINGS_PAGE)));
    for (LPCWSTR dialog : {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE})
        EXPECT_EQ(2u, CountOf(dialog, WM_CLOSE)) << dialog;
    EXPECT_EQ(1u, Log("tramblex", "firmware ").size());
    EXPECT_EQ(105, ConfigInt(L"Setting", L"FWVersion"));
    ExpectPlugState(1);
    std::wstring firmware;
    EXPECT_TRUE(RegistryString(L"FWVersion", firmware));
    EXPECT_EQ(L"105", firmware);
    // Started at start-up and at each arrival, twice per interface with a non-zero id.
    EXPECT_TRUE(wintest::WaitFor([&] { return Log("nimbrel", "second-instance").size() >= 5; }));

    m_peers->Clear();
    ASSERT_TRUE(Command("tramblex", "unplug"));
    // The launcher's third WM_CLOSE is the last post of the second removal.
    ASSERT_TRUE(WaitForMessages(TITLE_LAUNCHER, WM_CLOSE, 3));
    wintest::DrainMessages();
    EXPECT_EQ((std::vector<std::vector<LONG_PTR>>{kClose, kClose, kChangedToTray, kClose}),
              Messages(m_peers->Of(TITLE_TRAY)));
    EXPECT_EQ((std::vector<std::vector<LONG_PTR>>{kClose, kClose, kClose}), Messages(m_peers->Of(TITLE_LAUNCHER)));
    EXPECT_EQ((std::vector<std::vector<LONG_PTR>>{kPlug}), Messages(m_peers->Of(TITLE_SETTINGS_PAGE)));
    ExpectPlugState(0);
    EXPECT_TRUE(RegistryString(L"FWVersion", firmware));
    EXPECT_EQ(L"", firmware);
    // config.ini keeps the version read in this run.
    EXPECT_EQ(105, ConfigInt(L"Setting", L"FWVersion"));
}

TEST_F(DeviceEventTest, InterfaceWithDeviceIdZeroSendsNoPlugNotice)
{
    Start();
    m_peers->Clear();
    // The second interface's notices come after everything the first one caused.
    ASSERT_TRUE(Command("tramblex", "firmware A01\narrive FF01 0\narrive FF00 2"));
    ASSERT_TRUE(WaitForMessages(TITLE_MANAGE_PROFILE, WM_CLOSE, 1));
    wintest::DrainMessages();
    EXPECT_EQ(2u, CountOf(TITLE_LAUNCHER, WM_KALVOR_DEVICE_CHANGED));
    EXPECT_EQ(1u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_DEVICE_PLUG));
    // 0x0A01's digits read as a decimal number stop at the letter, so the version is read again.
    EXPECT_EQ(0, ConfigInt(L"Setting", L"FWVersion"));
    EXPECT_EQ(2u, Log("tramblex", "firmware result=").size());
}

// Re-opening monitoring announces the present interfaces again; doubled entries would keep the list
// from ever emptying, and the last-removal notices would never come.
TEST_F(DeviceEventTest, ReopenedMonitoringDoesNotDoubleTheList)
{
    CreateDeviceKey();
    Start();
    ASSERT_TRUE(Command("tramblex", "plug FF01 FF00"));
    ASSERT_TRUE(WaitForMessages(TITLE_SETTINGS_PAGE, WM_KALVOR_DEVICE_PLUG, 2));
    Send(WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT);
    ASSERT_TRUE(WaitForMessages(TITLE_SETTINGS_PAGE, WM_KALVOR_DEVICE_PLUG, 4));
    EXPECT_EQ(2u, Log("tramblex", "open ").size());

    m_peers->Clear();
    ASSERT_TRUE(Command("tramblex", "unplug"));
    ASSERT_TRUE(WaitForMessages(TITLE_SETTINGS_PAGE, WM_KALVOR_DEVICE_PLUG, 1));
    std::wstring firmware = L"?";
    EXPECT_TRUE(RegistryString(L"FWVersion", firmware));
    EXPECT_EQ(L"", firmware);
}

// Any process can post the HID message: a pointer that is not readable memory of the service is ignored.
TEST_F(DeviceEventTest, ForgedEventRecordsAreIgnored)
{
    Start();
    m_peers->Clear();
    PostMessageW(Window(), WM_KALVOR_HID_EVENT, 1, 0);
    PostMessageW(Window(), WM_KALVOR_HID_EVENT, 1, 0x10);
    PostMessageW(Window(), WM_KALVOR_HID_EVENT, 1, static_cast<LPARAM>(0x7FF000000000LL));
    EXPECT_EQ(0, Send(WM_KALVOR_DEVICE_PLUG));
    wintest::DrainMessages();
    EXPECT_TRUE(IsWindow(Window()));
    EXPECT_EQ(0u, m_peers->Of(TITLE_LAUNCHER).size());
    EXPECT_EQ(0u, m_peers->Of(TITLE_SETTINGS_PAGE).size());
}

}  // namespace
}  // namespace service_test
