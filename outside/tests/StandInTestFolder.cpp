// The control folder of the stand-ins' test run, set up before any stand-in is loaded.
#include "outside/tests/StandInTestFolder.h"

#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace standin_test {

namespace {

std::wstring g_folder;
// Set for a child test process that works in its parent's folder.
constexpr LPCWSTR kChildVariable = L"KALVOR_STANDIN_TEST_CHILD";

class FolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        WCHAR folder[MAX_PATH] = {};
        m_child = IsChild();
        if (m_child && GetEnvironmentVariableW(standin::kFolderVariable, folder, MAX_PATH) > 0) {
            g_folder = folder;
            return;
        }
        wintest::CleanSystemState();
        g_folder = standin::UseFreshFolder();
        ASSERT_FALSE(g_folder.empty());
    }
    void TearDown() override
    {
        if (m_child)
            return;
        wintest::CleanSystemState();
        wintest::RemoveTree(g_folder);
    }

private:
    bool m_child = false;
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

}  // namespace

const std::wstring& Folder()
{
    return g_folder;
}

bool Command(LPCSTR component, const std::string& lines)
{
    return standin::WriteCommand(g_folder, component, lines)
        && wintest::WaitFor([&] { return standin::CommandsTaken(g_folder, component); });
}

bool LogHas(LPCSTR component, const std::string& line)
{
    std::vector<std::string> lines = standin::ReadLog(g_folder, component);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool WaitForLogLine(LPCSTR component, const std::string& line)
{
    return wintest::WaitFor([&] { return LogHas(component, line); });
}

bool IsChild()
{
    return GetEnvironmentVariableW(kChildVariable, NULL, 0) > 0;
}

DWORD RunChildTest(const std::string& filter)
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(NULL, path, MAX_PATH);
    wintest::CChildProcess child;
    // The child writes no report of its own over the parent's.
    if (!child.Start(path,
                     L"--gtest_also_run_disabled_tests --gtest_filter=" + std::wstring(filter.begin(), filter.end()),
                     std::wstring(), {{kChildVariable, L"1"}, {L"GTEST_OUTPUT", std::nullopt}}))
        return static_cast<DWORD>(-1);
    if (!child.WaitForExit(20000)) {
        child.End(3);
        return static_cast<DWORD>(-2);
    }
    return child.ExitCode();
}
}  // namespace standin_test
