// The library's program entry: InitInstance, the modal dialog inside it, Run and ExitInstance's exit code.
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

DWORD RunTestApp(const wchar_t* arguments)
{
    wintest::CChildProcess app;
    if (!app.Start(wintest::ProgramFolder() + L"classlib_testapp.exe", arguments))
        return 0xFFFFFFFF;
    return app.WaitForExit(20000) ? app.ExitCode() : 0xFFFFFFFE;
}

TEST(AppEntryTest, InitInstanceRunAndExitInstanceGiveTheExitCode)
{
    EXPECT_EQ(RunTestApp(L"modal"), 37u);
    EXPECT_EQ(RunTestApp(L"run"), 5u);
}

}  // namespace
