// The test side of the stand-ins' control channel: command files and log reading.
#include "outside/StandIn.h"
#include "outside/control/StandInText.h"
#include "tools/wintest/WinTest.h"

#include <cstdio>

namespace standin {

std::wstring UseFreshFolder()
{
    std::wstring folder = wintest::MakeTempFolder(L"si");
    SetEnvironmentVariableW(kFolderVariable, folder.c_str());
    return folder;
}

bool WriteCommand(const std::wstring& folder, LPCSTR component, const std::string& lines)
{
    // Names sort in the order of writing within this process: the time first, then a counter.
    static LONG counter = 0;
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    char stem[64];
    std::snprintf(stem, sizeof(stem), "%s-%08lX%08lX%08lX", component, static_cast<unsigned long>(now.dwHighDateTime),
                  static_cast<unsigned long>(now.dwLowDateTime),
                  static_cast<unsigned long>(InterlockedIncrement(&counter)));
    std::wstring part = folder + L"~" + Wide(stem) + L".part";
    std::string text = lines;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    if (!wintest::WriteFileBytes(part, text))
        return false;
    return MoveFileW(part.c_str(), (folder + Wide(stem) + L".cmd").c_str()) != FALSE;
}

bool CommandsTaken(const std::wstring& folder, LPCSTR component)
{
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + Wide(component) + L"-*.cmd").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    FindClose(search);
    return false;
}

std::vector<std::string> ReadLog(const std::wstring& folder, LPCSTR component)
{
    std::string text = wintest::ReadFileBytes(folder + Wide(component) + L".log");
    // A line still being appended (no line end yet) is left out.
    text.erase(text.find_last_of('\n') + 1);
    return SplitLines(text);
}

std::vector<std::string> LogLinesStarting(const std::wstring& folder, LPCSTR component, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : ReadLog(folder, component)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

}  // namespace standin
