// The control folder of the stand-ins' test run, set up before any stand-in is loaded.
#include "outside/tests/StandInTestFolder.h"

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
    return standin::WriteCommand(g_folder, component, lines) &&
           wintest::WaitFor([&] { return standin::CommandsTaken(g_folder, component); });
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
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                               std::wstring(filter.begin(), filter.end());
    SetEnvironmentVariableW(kChildVariable, L"1");
    // The child writes no report of its own over the parent's.
    WCHAR report[32768] = {};
    DWORD reportLength = GetEnvironmentVariableW(L"GTEST_OUTPUT", report, 32768);
    SetEnvironmentVariableW(L"GTEST_OUTPUT", NULL);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessW(path, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process);
    SetEnvironmentVariableW(kChildVariable, NULL);
    if (reportLength > 0)
        SetEnvironmentVariableW(L"GTEST_OUTPUT", report);
    if (!started)
        return static_cast<DWORD>(-1);
    CloseHandle(process.hThread);
    DWORD code = static_cast<DWORD>(-2);
    if (wintest::WaitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000))
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 3);
    CloseHandle(process.hProcess);
    return code;
}

HWND CreateMessageWindow(LPCWSTR className, WNDPROC procedure)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, windowClass.hInstance, NULL);
}

std::wstring ProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace standin_test
