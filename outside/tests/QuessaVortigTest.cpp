// Quessa.dll and Vortig.dll stand-ins, bound by name as the system binds them: the calls are logged,
// input and feature answers come from commands, and hook key events reach the window only while enabled.
#include "outside/tests/StandInTestFolder.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using standin_test::Bind;
using standin_test::Command;
using standin_test::LogHas;

TEST(QuessaTest, ReadsQueuedInputAndTheFeatureAnswerAndLogsEveryCall)
{
    typedef BOOL(__cdecl * InitFn)();
    typedef HANDLE(__cdecl * OpenFn)(DWORD, DWORD, DWORD);
    typedef BOOL(__cdecl * HandleFn)(HANDLE);
    typedef BOOL(__cdecl * BytesFn)(HANDLE, BYTE*, DWORD);
    typedef BOOL(__cdecl * ReadFn)(HANDLE, BYTE*, DWORD*, OVERLAPPED*, DWORD);

    HMODULE module = LoadLibraryW(L"Quessa.dll");
    ASSERT_TRUE(module);
    for (const char* name : {"OpenUSB", "WriteUSB", "ReadUSB", "SetFeature", "GetFeature", "CloseUSB", "InitUSB"})
        ASSERT_TRUE(GetProcAddress(module, name)) << name;
    auto init = Bind<InitFn>(module, "InitUSB");
    auto open = Bind<OpenFn>(module, "OpenUSB");
    auto close = Bind<HandleFn>(module, "CloseUSB");
    auto write = Bind<BytesFn>(module, "WriteUSB");
    auto getFeature = Bind<BytesFn>(module, "GetFeature");
    auto read = Bind<ReadFn>(module, "ReadUSB");

    ASSERT_TRUE(init());
    BYTE early[9] = {};
    DWORD earlyLength = 9;
    EXPECT_FALSE(read(NULL, early, &earlyLength, nullptr, INFINITE)) << "no device: no wait";
    HANDLE device = open(standin::kHeadsetVendorId, standin::kHeadsetProductId, 0);
    ASSERT_TRUE(device);
    BYTE report[9] = {0x07, 0x01};
    EXPECT_TRUE(write(device, report, 9));

    ASSERT_TRUE(Command("quessa", "input 01 02 03\nfeature 07 11 22"));
    BYTE input[900] = {};
    DWORD length = 9;
    ASSERT_TRUE(read(device, input, &length, nullptr, INFINITE));
    EXPECT_EQ(3u, length);
    EXPECT_EQ(0x03, input[2]);
    length = 9;
    EXPECT_FALSE(read(device, input, &length, nullptr, 0)) << "nothing queued";

    BYTE feature[8] = {0x07};
    ASSERT_TRUE(getFeature(device, feature, 8));
    EXPECT_EQ(0x22, feature[2]);
    ASSERT_TRUE(Command("quessa", "fail getfeature 1"));
    EXPECT_FALSE(getFeature(device, feature, 8));

    // Closing ends a read that waits without a time-out.
    EXPECT_TRUE(close(device));
    length = 9;
    EXPECT_FALSE(read(device, input, &length, nullptr, INFINITE));

    EXPECT_TRUE(LogHas("quessa", "init"));
    EXPECT_TRUE(LogHas("quessa", "write handle=5101 len=9 result=1 bytes=07 01"));
    EXPECT_TRUE(LogHas("quessa", "read handle=5101 len=3 result=1 bytes=01 02 03"));
    EXPECT_TRUE(LogHas("quessa", "getfeature handle=5101 len=8 result=1 bytes=07 11 22"));
    EXPECT_TRUE(LogHas("quessa", "close handle=5101"));
}

std::vector<std::pair<WPARAM, LPARAM>> g_keys;

LRESULT CALLBACK KeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the test's own keys (OEM codes E9 to EC): the hook also sees real input of other programs.
    if (message == standin::kHookKeyMessage) {
        if (wParam >= 0xE9 && wParam <= 0xEC)
            g_keys.emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(VortigTest, KeyEventsReachTheWindowOnlyWhileInstalledAndEnabled)
{
    typedef int(__cdecl * InstallFn)(HWND);
    typedef void(__cdecl * EnableFn)(int);
    typedef void(__cdecl * RemoveFn)();

    HMODULE module = LoadLibraryW(L"Vortig.dll");
    ASSERT_TRUE(module);
    auto install = Bind<InstallFn>(module, "installhook");
    auto enable = Bind<EnableFn>(module, "enablehook");
    auto remove = Bind<RemoveFn>(module, "removehook");
    ASSERT_TRUE(install && enable && remove);

    HWND window = wintest::CreateMessageWindow(L"VortigTestDialog", KeyWindowProc);
    ASSERT_TRUE(window);

    install(window);
    ASSERT_TRUE(Command("vortig", "key EA 0"));  // installed, not yet enabled
    enable(1);
    ASSERT_TRUE(Command("vortig", "key E9 0\nkey E9 80"));
    ASSERT_TRUE(wintest::WaitFor([] { return g_keys.size() >= 2; }));
    enable(0);
    ASSERT_TRUE(Command("vortig", "key EB 0"));
    enable(1);
    remove();
    ASSERT_TRUE(Command("vortig", "key EC 0"));
    wintest::DrainMessages();

    ASSERT_EQ(2u, g_keys.size());
    EXPECT_EQ(0xE9u, g_keys[0].first);
    EXPECT_EQ(0, g_keys[0].second);
    EXPECT_EQ(0x80, g_keys[1].second);
    EXPECT_TRUE(LogHas("vortig", "key vk=EA flags=0 posted=0"));
    EXPECT_TRUE(LogHas("vortig", "key vk=E9 flags=80 posted=1"));
    EXPECT_TRUE(LogHas("vortig", "remove"));
    DestroyWindow(window);
}

}  // namespace
