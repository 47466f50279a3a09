// The test helpers themselves: clean state, bounded window waits, dialog ending, screenshots.
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

std::wstring AppDataSystemFolder()
{
    WCHAR path[MAX_PATH] = {};
    SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, path);
    return std::wstring(path) + L"\\KALVOR QEV SYSTEM";
}

TEST(WinTest, CleanStateRemovesKeysAndDataFolder)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalvor\\GamingDevice\\VELMARO PRO", 0, NULL, 0, KEY_WRITE, NULL, &key, NULL), ERROR_SUCCESS);
    RegCloseKey(key);
    std::wstring folder = AppDataSystemFolder();
    ASSERT_EQ(SHCreateDirectoryExW(NULL, (folder + L"\\VELMARO PRO").c_str(), NULL), ERROR_SUCCESS);
    ASSERT_TRUE(wintest::WriteFileBytes(folder + L"\\VELMARO PRO\\config.ini", "[Setting]\r\n"));

    wintest::CleanSystemState();

    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalvor", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WinTest, WaitForWindowIsBounded)
{
    DWORD start = GetTickCount();
    EXPECT_EQ(wintest::WaitForWindow(L"no window has this title", 200), (HWND)NULL);
    EXPECT_LT(GetTickCount() - start, 2000u);

    HWND window = CreateWindowExW(0, L"STATIC", L"wintest window", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(wintest::WaitForWindow(L"wintest window", 1000), window);
    DestroyWindow(window);
}

INT_PTR CALLBACK EchoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

TEST(WinTest, DialogEnderEndsAModalDialog)
{
    // An in-memory dialog template: a visible popup with a caption and no controls.
    struct alignas(DWORD)
    {
        DLGTEMPLATE header;
        WORD menu, windowClass;
        WCHAR title[16];
    } dialog = {};
    dialog.header.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    dialog.header.cx = 100;
    dialog.header.cy = 40;
    wcscpy(dialog.title, L"wintest modal");

    wintest::DialogEnder ender(L"wintest modal", IDCANCEL);
    INT_PTR result = DialogBoxIndirectW(GetModuleHandleW(NULL), &dialog.header, NULL, EchoDialogProc);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(ender.Posted());
}

TEST(WinTest, ScreenshotIsAPng)
{
    std::wstring folder = wintest::MakeTempFolder(L"shot");
    std::wstring path = folder + L"screen.png";
    ASSERT_TRUE(wintest::SaveScreenshot(path));
    std::string bytes = wintest::ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    wintest::RemoveTree(folder);
}

}  // namespace

namespace {

TEST(WinTest, ResourcesAreLinkedIn)
{
    WCHAR text[64] = {};
    ASSERT_GT(LoadStringW(GetModuleHandleW(NULL), 101, text, 64), 0);
    EXPECT_STREQ(text, L"resource text");
}

}  // namespace
