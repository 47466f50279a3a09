// The library's program entry: InitInstance, the modal dialog inside it, Run and ExitInstance's exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

DWORD RunTestApp(const wchar_t* arguments)
{
    WCHAR path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path);
    exe = exe.substr(0, exe.rfind(L'\\') + 1) + L"classlib_testapp.exe";
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFE;
    if (::WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

TEST(AppEntryTest, InitInstanceRunAndExitInstanceGiveTheExitCode)
{
    EXPECT_EQ(RunTestApp(L"modal"), 37u);
    EXPECT_EQ(RunTestApp(L"run"), 5u);
}

}  // namespace
