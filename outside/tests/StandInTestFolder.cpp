// The control folder of the stand-ins' test run, set up before any stand-in is loaded.
#include "outside/tests/StandInTestFolder.h"

#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace standin_test {

namespace {

std::wstring g_folder;

class FolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        wintest::CleanSystemState();
        g_folder = standin::UseFreshFolder();
        ASSERT_FALSE(g_folder.empty());
    }
    void TearDown() override
    {
        wintest::CleanSystemState();
        wintest::RemoveTree(g_folder);
    }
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

std::wstring ProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace standin_test
