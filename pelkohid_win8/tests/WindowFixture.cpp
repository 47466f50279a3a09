// The in-process window fixture and the program's one stand-in folder.
#include "pelkohid_win8/tests/WindowFixture.h"

#include "outside/StandIn.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <algorithm>
#include <cwchar>

namespace window_test {

namespace {

constexpr LPCSTR kComponents[] = {"tramblex", "zembrol", "quessa", "nimbrel"};

std::wstring g_folder;

constexpr WCHAR kWineDriversKey[] = L"Software\\Wine\\Drivers";

// Set before anything of the service runs: the pause scale is read once, the folder at first use, and
// Wine's audio driver choice when the process first touches audio (none: no mixer device, no default
// endpoint, as on a machine without a sound card).
class StandInEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        HKEY drivers = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kWineDriversKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &drivers,
                            nullptr)
            == ERROR_SUCCESS) {
            DWORD size = sizeof(m_audio);
            m_hadAudio = RegQueryValueExW(drivers, L"Audio", nullptr, nullptr, reinterpret_cast<BYTE*>(m_audio), &size)
                == ERROR_SUCCESS;
            RegSetValueExW(drivers, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(WCHAR));
            RegCloseKey(drivers);
        }
        wintest::CleanSystemState();
        g_folder = standin::UseFreshFolder();
        SetEnvironmentVariableW(PAUSE_SCALE_VARIABLE, L"1");
        SetProgramFolder();
    }
    void TearDown() override
    {
        wintest::CleanSystemState();
        wintest::RemoveTree(g_folder);
        HKEY drivers = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kWineDriversKey, 0, KEY_ALL_ACCESS, &drivers) == ERROR_SUCCESS) {
            if (m_hadAudio)
                RegSetValueExW(drivers, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_audio),
                               static_cast<DWORD>((wcslen(m_audio) + 1) * sizeof(WCHAR)));
            else
                RegDeleteValueW(drivers, L"Audio");
            RegCloseKey(drivers);
        }
    }

private:
    bool m_hadAudio = false;
    WCHAR m_audio[64] = {};
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new StandInEnvironment);

}  // namespace

std::wstring WindowTest::Folder()
{
    return g_folder;
}

void WindowTest::SetUp()
{
    wintest::CleanSystemState();
    Command("tramblex", "reset");
    Command("zembrol", "reset");
    Command("quessa", "reset");
    for (LPCSTR component : kComponents)
        m_logStart[component] = standin::ReadLog(g_folder, component).size();
    m_peers = new service_test::PeerWindows;
    m_dlg = new CPelkohidDlg;
    ASSERT_TRUE(m_dlg->Create());
}

void WindowTest::TearDown()
{
    if (m_dlg) {
        if (m_dlg->GetSafeHwnd())
            m_dlg->DestroyWindow();
        delete m_dlg;
        m_dlg = nullptr;
    }
    // The window's end posts WM_QUIT to this thread; the drain takes it.
    wintest::DrainMessages();
    delete m_peers;
    m_peers = nullptr;
}

void WindowTest::Command(LPCSTR component, const std::string& lines)
{
    ASSERT_TRUE(standin::WriteCommand(g_folder, component, lines));
    // A stand-in that has logged a call polls its commands; the others take them at their first call.
    if (!standin::ReadLog(g_folder, component).empty()) {
        ASSERT_TRUE(wintest::WaitFor([&] { return standin::CommandsTaken(g_folder, component); }));
    }
}

std::vector<std::string> WindowTest::Log(LPCSTR component, const std::string& prefix) const
{
    std::vector<std::string> lines = standin::ReadLog(g_folder, component);
    auto start = m_logStart.find(component);
    const size_t skip = start == m_logStart.end() ? 0 : std::min(start->second, lines.size());
    std::vector<std::string> result;
    for (size_t i = skip; i < lines.size(); ++i) {
        if (prefix.empty() || lines[i].compare(0, prefix.size(), prefix) == 0)
            result.push_back(lines[i]);
    }
    return result;
}

bool WindowTest::WaitForLog(LPCSTR component, const std::string& prefix, DWORD timeoutMs) const
{
    return wintest::WaitFor([&] { return !Log(component, prefix).empty(); }, timeoutMs);
}

size_t WindowTest::CountAtPage(UINT message) const
{
    const auto received = m_peers->Of(TITLE_SETTINGS_PAGE);
    return static_cast<size_t>(std::count_if(received.begin(), received.end(),
                                             [&](const service_test::Received& r) { return r.message == message; }));
}

}  // namespace window_test
