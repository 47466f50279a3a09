// An apply from the lighting view end to end: real mouse input on the installed page, the files it writes,
// the loading dialog while the service applies, and the reports the service sends to the headset.
#include "setting/page/tests/EndToEndFixture.h"

#include <shlobj.h>

#include <algorithm>

namespace {

const WCHAR kColourSkin[] = L"skin_color.ini";
const WCHAR kMainSkin[] = L"skin_main.ini";

// A key of an INI file; -1 when missing.
int IniInt(LPCWSTR section, LPCWSTR key, int missing, LPCWSTR file)
{
    return static_cast<int>(GetPrivateProfileIntW(section, key, missing, file));
}

// The bytes of every report the headset got, command and lighting reports in their order.
std::vector<std::string> Reports(const std::wstring& folder)
{
    std::vector<std::string> reports;
    for (const std::string& line : standin::ReadLog(folder, "tramblex")) {
        const size_t bytes = line.find(" bytes=");
        if ((line.rfind("write ", 0) == 0 || line.rfind("led ", 0) == 0) && bytes != std::string::npos)
            reports.push_back(line.substr(bytes + 7));
    }
    return reports;
}

class ApplyEndToEndTest : public e2e::EndToEndTest
{
protected:
    void SetUp() override
    {
        e2e::EndToEndTest::SetUp();
        WCHAR appData[MAX_PATH] = {};
        ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
        m_data = std::wstring(appData) + L"\\KALVOR QEV SYSTEM\\VELMARO PRO\\";
    }

    // The window under the middle of a skin item.
    HWND WindowAt(HWND page, LPCWSTR file, LPCWSTR section, LPCWSTR key)
    {
        const _SkinItemInfo item = SkinItem(file, section, key);
        POINT point = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(page, &point);
        return WindowFromPoint(point);
    }

    // The lighting tab, then state 1 and preset colour 2 once the lighting view shows. The profile file
    // keeps its stock colour until an apply writes it; config.ini loses [Setting] "MouseButtons", so the
    // apply must write it.
    void PickStaticColourTwo(HWND page)
    {
        ASSERT_NE(IniInt(L"GROUP", L"LedColor", -1, Profile().c_str()), 1706460);
        const HWND audioThere = WindowAt(page, kColourSkin, L"BUTTONPOS", L"1");
        ASSERT_TRUE(Click(page, kMainSkin, L"BUTTONPOS", L"12"));
        ASSERT_TRUE(wintest::WaitFor(
            [&] {
                HWND there = WindowAt(page, kColourSkin, L"BUTTONPOS", L"1");
                return there != audioThere && there != page;
            },
            5000));
        ASSERT_TRUE(Click(page, kColourSkin, L"BUTTONPOS", L"1"));
        ASSERT_TRUE(Click(page, kColourSkin, L"COLORBUTTONPOS", L"2"));
        WritePrivateProfileStringW(L"Setting", L"MouseButtons", nullptr, Config().c_str());
    }
    bool Apply(HWND page) { return Click(page, kMainSkin, L"BUTTONPOS", L"3"); }

    // The page wrote [Setting] and the profile's lighting: state 1, preset colour 2.
    void ExpectFilesWritten()
    {
        EXPECT_TRUE(
            wintest::WaitFor([&] { return IniInt(L"GROUP", L"LedColor", -1, Profile().c_str()) == 1706460; }, 5000));
        EXPECT_EQ(IniInt(L"GROUP", L"LedState1", -1, Profile().c_str()), 1);
        EXPECT_NE(IniInt(L"Setting", L"MouseButtons", -1, Config().c_str()), -1);
    }
    // The page's shown child at the middle of a main skin button is enabled.
    bool ButtonEnabled(HWND page, int key)
    {
        const _SkinItemInfo item = SkinItem(kMainSkin, L"BUTTONPOS", std::to_wstring(key).c_str());
        const POINT point = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        HWND button = ChildWindowFromPointEx(page, point, CWP_SKIPINVISIBLE);
        return button && button != page && IsWindowEnabled(button);
    }

    std::wstring Config() const { return m_data + L"config.ini"; }
    std::wstring Profile() const { return m_data + L"Profiles\\Profile 1.ini"; }

    std::wstring m_data;
};

TEST_F(ApplyEndToEndTest, LightingApplyShowsTheLoadingDialogAndTheServiceSendsTheColour)
{
    StartService();
    HWND page = StartLauncher();
    ASSERT_NE(page, nullptr);
    HWND service = FindWindowW(nullptr, TITLE_HID_SERVICE);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(service, WM_KALVOR_DEVICE_PLUG, 0, 0, SMTO_NORMAL, 20000, &result));
    PickStaticColourTwo(page);
    const size_t before = Reports(m_standIns).size();
    ASSERT_TRUE(Apply(page));

    ASSERT_NE(wintest::WaitForWindow(TITLE_LOADING_DIALOG, 5000), nullptr);
    EXPECT_TRUE(wintest::WaitFor([] { return !FindWindowW(nullptr, TITLE_LOADING_DIALOG); }, 10000));
    ExpectFilesWritten();

    // The apply's reports from its mode selection on (the lighting view's refresh may post the stored
    // lighting before): mode, then the static lighting of preset colour 2, then the profile's settings.
    const std::vector<std::string> expected = {"07 03 01", "FF 02", "FF 03 00 01", "FF 04 00 00 DC 09 1A", "FF 01"};
    std::vector<std::string> reports;
    EXPECT_TRUE(wintest::WaitFor(
        [&] {
            reports = Reports(m_standIns);
            reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(before));
            reports.erase(reports.begin(), std::find(reports.begin(), reports.end(), expected.front()));
            return reports.size() > expected.size();
        },
        5000));
    ASSERT_GT(reports.size(), expected.size());
    const std::vector<std::string> head(reports.begin(), reports.begin() + expected.size());
    EXPECT_EQ(head, expected);
    EXPECT_EQ(reports[expected.size()].rfind("07 01 01 ", 0), 0u) << reports[expected.size()];
}

TEST_F(ApplyEndToEndTest, WithoutTheServiceTheApplyWritesAndShowsNoDialog)
{
    // The page starts a missing service from the device folder: there is none to start.
    const std::wstring service = m_device + L"VELMARO RAVIVA.exe";
    ASSERT_TRUE(MoveFileW(service.c_str(), (service + L".away").c_str()));
    HWND page = StartLauncher();
    ASSERT_NE(page, nullptr);
    PickStaticColourTwo(page);
    ASSERT_TRUE(Apply(page));

    ExpectFilesWritten();
    // A loading dialog would keep both buttons disabled for at least its one second.
    bool dialog = false;
    EXPECT_TRUE(wintest::WaitFor(
        [&] {
            dialog = dialog || FindWindowW(nullptr, TITLE_LOADING_DIALOG);
            return ButtonEnabled(page, 3) && ButtonEnabled(page, 1);
        },
        8000));
    EXPECT_FALSE(dialog);
}

}  // namespace
