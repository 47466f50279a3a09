// The device list from the registry and config.ini, its plug walks and "ExitDeviceName".
#include "hubvane/SwitchDevice.h"
#include "hubvane/tests/TestRegistry.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

class SwitchDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { wintest::CleanSystemState(); }
    void TearDown() override { wintest::CleanSystemState(); }

    // Registers A, B, C... (the registry enumerates them in that order) with config.ini "Plug" from the pattern.
    void RegisterPattern(const char* plugs)
    {
        for (int i = 0; plugs[i]; ++i) {
            WCHAR key[2] = {static_cast<WCHAR>(L'A' + i), 0};
            hvtest::RegisterDevice(key, key);
            hvtest::WriteConfig(key, plugs[i] == '1' ? L"1" : L"0");
        }
    }
};

TEST_F(SwitchDeviceTest, NoDeviceRegistered)
{
    CSwitchDevice devices;
    EXPECT_EQ(devices.GetCount(), 0);
    KALVOR_DEVICE_INFO info = devices.GetDeviceInfo(0);
    EXPECT_EQ(info.szKeyName[0], L'\0');
    EXPECT_EQ(info.nPlug, 0);
    EXPECT_EQ(devices.GetKeyName(0), CString());
    EXPECT_EQ(devices.GetNextPluggedName(-1), CString());
    EXPECT_EQ(devices.GetPrevPluggedName(-1), CString());
    EXPECT_EQ(devices.FindIndexByName(L"A"), -1);
}

TEST_F(SwitchDeviceTest, RecordFromRegistryAndConfig)
{
    hvtest::RegisterDevice(L"VELMARO PRO", L"Headset", L"C:\\Devices\\VELMARO PRO");
    hvtest::SetMachineString(L"VELMARO PRO", L"Dll", L"Setting.dll");
    hvtest::SetMachineString(L"VELMARO PRO", L"DeviceType", L"Headset");
    hvtest::SetMachineString(L"VELMARO PRO", L"Software Version", L"1.0.3");
    hvtest::WriteConfig(L"VELMARO PRO", L"1", L"105");

    CSwitchDevice devices;
    ASSERT_EQ(devices.GetCount(), 1);
    KALVOR_DEVICE_INFO info = devices.GetDeviceInfo(0);
    EXPECT_STREQ(info.szKeyName, L"VELMARO PRO");
    EXPECT_STREQ(info.szDll, L"Setting.dll");
    EXPECT_STREQ(info.szName, L"Headset");
    EXPECT_STREQ(info.szPath, L"C:\\Devices\\VELMARO PRO");
    EXPECT_STREQ(info.szDeviceType, L"Headset");
    EXPECT_STREQ(info.szSoftwareVersion, L"1.0.3");
    EXPECT_STREQ(info.szFWVersion, L"105");
    EXPECT_EQ(info.nPlug, 1);
    EXPECT_NE(g_szDataRoot[0], L'\0');
}

struct WalkCase
{
    const char* plugs;
    int current;
    LPCWSTR previous;
    LPCWSTR next;
};

TEST_F(SwitchDeviceTest, PluggedNeighboursOverPlugPatterns)
{
    const WalkCase cases[] = {
        {"101", 0, L"", L"C"}, {"101", 2, L"A", L""}, {"101", 1, L"A", L"C"}, {"010", 0, L"", L"B"},
        {"010", 1, L"", L""},  {"000", 1, L"", L""},  {"111", 2, L"B", L""},  {"1", 0, L"", L""},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(std::string(c.plugs) + " current " + std::to_string(c.current));
        wintest::CleanSystemState();
        RegisterPattern(c.plugs);
        CSwitchDevice devices;
        WCHAR key[2] = {static_cast<WCHAR>(L'A' + c.current), 0};
        ASSERT_EQ(devices.SetCurrentByName(key), c.current);
        EXPECT_EQ(devices.GetPrevPluggedName(-1), CString(c.previous));
        EXPECT_EQ(devices.GetNextPluggedName(-1), CString(c.next));
    }
}

TEST_F(SwitchDeviceTest, IndexNeighbours)
{
    RegisterPattern("000");
    CSwitchDevice devices;
    EXPECT_EQ(devices.GetPrevIndex(), -1);
    EXPECT_EQ(devices.GetNextName(), CString(L"B"));
    devices.SetCurrentByName(L"C");
    EXPECT_EQ(devices.GetNextIndex(), -1);
    EXPECT_EQ(devices.GetNextName(), CString());
    EXPECT_EQ(devices.GetPrevName(), CString(L"B"));
    // An unknown name keeps the current device.
    EXPECT_EQ(devices.SetCurrentByName(L"c"), -1);
    EXPECT_EQ(devices.GetCurrent(), 2);
    // A start index walks from there, inclusive.
    EXPECT_EQ(devices.GetNextPluggedName(0), CString());
}

// Reading a value that exactly filled the 260-character buffer used to leave it unterminated.
TEST_F(SwitchDeviceTest, LongPathValues)
{
    const std::wstring fits = L"C:\\" + std::wstring(256, L'p');  // 259 characters
    const std::wstring tooLong = fits + L"q";                     // 260 characters
    hvtest::RegisterDevice(L"A", L"A", fits.c_str());
    hvtest::RegisterDevice(L"B", L"B", tooLong.c_str());
    hvtest::RegisterDevice(L"C", L"C", (tooLong + std::wstring(400, L'r')).c_str());
    hvtest::SetMachineString(L"B", L"Dll", L"kept");

    CSwitchDevice devices;
    ASSERT_EQ(devices.GetCount(), 3);
    EXPECT_EQ(std::wstring(devices.GetPath(0)), fits);
    EXPECT_EQ(devices.GetPath(1), CString());
    EXPECT_STREQ(devices.GetDeviceInfo(1).szDll, L"kept");
    EXPECT_EQ(devices.GetPath(2), CString());
}

TEST_F(SwitchDeviceTest, KeyTooLongForItsPathIsLeftOut)
{
    // "SOFTWARE\Kalvor\GamingDevice\" and this key do not fit in 259 characters.
    const std::wstring longKey(240, L'k');
    hvtest::RegisterDevice(longKey.c_str(), L"long");
    hvtest::RegisterDevice(L"A", L"A");
    CSwitchDevice devices;
    ASSERT_EQ(devices.GetCount(), 1);
    EXPECT_EQ(devices.GetKeyName(0), CString(L"A"));
}

TEST_F(SwitchDeviceTest, ConfigPlugAndRegistryPlugAreSeparateViews)
{
    hvtest::RegisterDevice(L"A", L"A");
    hvtest::WriteConfig(L"A", L"1");
    hvtest::SetDevicePlug(L"A", 0);
    hvtest::RegisterDevice(L"B", L"B");
    hvtest::WriteConfig(L"B", L"yes");
    hvtest::SetDevicePlug(L"B", 1);

    CSwitchDevice devices;
    EXPECT_EQ(devices.GetDeviceInfo(0).nPlug, 1);
    EXPECT_EQ(devices.GetDeviceInfo(1).nPlug, 0);  // text that is no number
    EXPECT_EQ(devices.IsPlugged(L"A"), 0);
    EXPECT_EQ(devices.IsPlugged(L"B"), 1);
    EXPECT_EQ(devices.IsPlugged(L"absent"), 0);
}

TEST_F(SwitchDeviceTest, ExitDeviceNameRoundTrip)
{
    RegisterPattern("00");
    hvtest::CreateUserKey();
    {
        CSwitchDevice devices;
        EXPECT_EQ(CSwitchDevice::GetExitDeviceName(), CString());
        devices.SetCurrentByName(L"B");
    }
    EXPECT_EQ(CSwitchDevice::GetExitDeviceName(), CString(L"B"));
    CSwitchDevice devices;
    EXPECT_EQ(devices.FindIndexByName(CSwitchDevice::GetExitDeviceName()), 1);
    EXPECT_EQ(devices.FindIndexByName(L"b"), -1);

    // A remembered name that does not fit the buffer reads as empty.
    hvtest::SetUserString(NULL, L"ExitDeviceName", std::wstring(260, L'x'));
    EXPECT_EQ(CSwitchDevice::GetExitDeviceName(), CString());
    hvtest::SetUserString(NULL, L"ExitDeviceName", std::wstring(259, L'x'));
    EXPECT_EQ(CSwitchDevice::GetExitDeviceName().GetLength(), 259);
}

TEST_F(SwitchDeviceTest, ExitDeviceNameNeedsTheUserKey)
{
    RegisterPattern("0");
    {
        CSwitchDevice devices;
    }
    EXPECT_EQ(CSwitchDevice::GetExitDeviceName(), CString());
    HKEY key = NULL;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalvor\\GamingDevice", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(SwitchDeviceTest, FirmwareVersionFromTheUserHive)
{
    hvtest::SetUserString(L"A", L"FWVersion", L"105");
    hvtest::SetUserString(L"B", L"FWVersion", std::wstring(260, L'9'));
    EXPECT_EQ(CSwitchDevice::GetFWVersion(L"SOFTWARE\\Kalvor\\GamingDevice\\A"), CString(L"105"));
    EXPECT_EQ(CSwitchDevice::GetFWVersion(L"SOFTWARE\\Kalvor\\GamingDevice\\B"), CString());
    EXPECT_EQ(CSwitchDevice::GetFWVersion(L"SOFTWARE\\Kalvor\\GamingDevice\\C"), CString());
}

}  // namespace
