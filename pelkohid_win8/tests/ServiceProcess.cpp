// The service process fixture and the recording peer windows.
#include "pelkohid_win8/tests/ServiceProcess.h"

#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/SettingsFile.h"
#include "public/IniFile.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <shlobj.h>

#include <algorithm>
#include <map>

namespace service_test {

namespace {

constexpr WCHAR kPeerClass[] = L"ServiceTestPeer";

std::map<HWND, std::wstring> g_titles;
std::vector<Received> g_received;

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message >= WM_USER) {
        auto it = g_titles.find(window);
        if (it != g_titles.end())
            g_received.push_back({it->second, message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakePeer(LPCWSTR title, HWND parent)
{
    HWND window = wintest::CreateMessageWindow(kPeerClass, PeerProc, title, parent);
    g_titles[window] = title;
    return window;
}

}  // namespace

PeerWindows::PeerWindows()
{
    m_trayMutex = CreateMutexW(nullptr, FALSE, standin::kNimbrelMutex);
    HWND launcher = MakePeer(TITLE_LAUNCHER, nullptr);
    m_windows.push_back(launcher);
    m_windows.push_back(MakePeer(TITLE_SETTINGS_PAGE, launcher));
    for (LPCWSTR title : {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE,
                          TITLE_LOADING_DIALOG, TITLE_TRAY})
        m_windows.push_back(MakePeer(title, nullptr));
}

PeerWindows::~PeerWindows()
{
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        g_titles.erase(*it);
        DestroyWindow(*it);
    }
    g_received.clear();
    if (m_trayMutex)
        CloseHandle(m_trayMutex);
}

std::vector<Received> PeerWindows::Of(LPCWSTR title) const
{
    std::vector<Received> result;
    for (const Received& r : g_received) {
        if (r.window == title)
            result.push_back(r);
    }
    return result;
}

void PeerWindows::Clear()
{
    wintest::DrainMessages();
    g_received.clear();
}

void ServiceTest::SetUp()
{
    wintest::CleanSystemState();
    m_folder = standin::UseFreshFolder();
    m_peers = new PeerWindows;
}

void ServiceTest::TearDown()
{
    Stop();
    delete m_peers;
    m_peers = nullptr;
    wintest::CleanSystemState();
    wintest::RemoveTree(m_folder);
}

void ServiceTest::Start(int pausePercent)
{
    SetEnvironmentVariableW(PAUSE_SCALE_VARIABLE, std::to_wstring(pausePercent).c_str());
    m_process = LaunchService();
    ASSERT_NE(nullptr, m_process.Handle());
    m_window = wintest::WaitForWindow(TITLE_HID_SERVICE, 10000);
    ASSERT_NE(nullptr, m_window);
    // Answered once the start-up has returned to the message loop.
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(m_window, WM_KALVOR_DEVICE_PLUG, 0, 0, SMTO_NORMAL, 20000, &result));
}

wintest::CChildProcess ServiceTest::LaunchService()
{
    wintest::CChildProcess service;
    service.Start(wintest::ProgramFolder() + L"VELMARO RAVIVA.exe");
    return service;
}

void ServiceTest::Stop()
{
    if (!m_process.Handle())
        return;
    if (m_window && IsWindow(m_window))
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    const bool ended = m_process.WaitForExit(10000);
    m_process.End();
    EXPECT_TRUE(ended) << "the service did not end on WM_CLOSE";
    m_window = nullptr;
}

LRESULT ServiceTest::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(m_window, message, wParam, lParam, SMTO_NORMAL, 20000, &result));
    return static_cast<LRESULT>(result);
}

bool ServiceTest::Command(LPCSTR component, const std::string& lines)
{
    return standin::WriteCommand(m_folder, component, lines);
}

std::vector<std::string> ServiceTest::Log(LPCSTR component, const std::string& prefix) const
{
    return prefix.empty() ? standin::ReadLog(m_folder, component)
                          : standin::LogLinesStarting(m_folder, component, prefix);
}

bool ServiceTest::WaitForLog(LPCSTR component, const std::string& line, DWORD timeoutMs)
{
    return wintest::WaitFor([&] { return !standin::LogLinesStarting(m_folder, component, line).empty(); }, timeoutMs);
}

size_t ServiceTest::CountOf(LPCWSTR title, UINT message) const
{
    const auto received = m_peers->Of(title);
    return static_cast<size_t>(
        std::count_if(received.begin(), received.end(), [&](const Received& r) { return r.message == message; }));
}

bool ServiceTest::WaitForMessages(LPCWSTR title, UINT message, size_t count, DWORD timeoutMs)
{
    return wintest::WaitFor([&] { return CountOf(title, message) >= count; }, timeoutMs);
}

std::wstring ServiceTest::ConfigPath() const
{
    WCHAR appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    return std::wstring(appData) + L"\\KALVOR QEV SYSTEM\\VELMARO PRO\\config.ini";
}

int ServiceTest::ConfigInt(LPCWSTR section, LPCWSTR key, int def) const
{
    return static_cast<int>(CIniFile(ConfigPath().c_str()).GetInt(section, key, def));
}

void ServiceTest::CreateDeviceKey()
{
    HKEY key = nullptr;
    ASSERT_EQ(
        ERROR_SUCCESS,
        RegCreateKeyExW(HKEY_CURRENT_USER, DEVICE_REGISTRY_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
}

bool ServiceTest::RegistryDword(LPCWSTR name, DWORD& value) const
{
    DWORD size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER, DEVICE_REGISTRY_KEY, name, RRF_RT_REG_DWORD, nullptr, &value, &size)
        == ERROR_SUCCESS;
}

void ServiceTest::ExpectPlugState(int expected) const
{
    EXPECT_EQ(expected, ConfigInt(L"Setting", L"Plug"));
    DWORD plug = 7;  // neither state, so a value that was not read shows
    EXPECT_TRUE(RegistryDword(L"DevicePlug", plug));
    EXPECT_EQ(static_cast<DWORD>(expected), plug);
}

bool ServiceTest::RegistryString(LPCWSTR name, std::wstring& value) const
{
    WCHAR text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, DEVICE_REGISTRY_KEY, name, RRF_RT_REG_SZ, nullptr, text, &size)
        != ERROR_SUCCESS)
        return false;
    value = text;
    return true;
}

}  // namespace service_test
