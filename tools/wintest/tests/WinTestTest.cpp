// The test helpers themselves: clean state, bounded window waits, dialog ending, screenshots, child
// processes, the object counter.
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/WinTest.h"

#include <gdiplus.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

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
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalvor\\GamingDevice\\VELMARO PRO", 0, NULL, 0, KEY_WRITE,
                              NULL, &key, NULL),
              ERROR_SUCCESS);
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

    HWND window =
        CreateWindowExW(0, L"STATIC", L"wintest window", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(wintest::WaitForWindow(L"wintest window", 1000), window);
    DestroyWindow(window);
}

// Popups and children of one class and title: only the top-level ones are found, each once.
TEST(WinTest, TopLevelWindowsFindsThePopupsOfATitle)
{
    HWND first = wintest::CreateMessageWindow(L"WinTestMessageWindow", DefWindowProcW, L"wintest popup");
    HWND second = wintest::CreateMessageWindow(L"WinTestMessageWindow", DefWindowProcW, L"wintest popup");
    HWND child = wintest::CreateMessageWindow(L"WinTestMessageWindow", DefWindowProcW, L"wintest popup", first);
    HWND other = wintest::CreateMessageWindow(L"WinTestMessageWindow", DefWindowProcW, L"wintest popup 2");
    ASSERT_TRUE(first && second && child && other);
    EXPECT_EQ(GetParent(child), first);
    std::vector<HWND> found = wintest::TopLevelWindows(L"wintest popup");
    std::sort(found.begin(), found.end());
    std::vector<HWND> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (HWND window : {other, second, first})
        DestroyWindow(window);
    EXPECT_TRUE(wintest::TopLevelWindows(L"wintest popup").empty());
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

namespace {

HBITMAP RawSection()
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Each row leaks (or not) through raw calls no class sees; the counter must tell which.
TEST(ObjectCount, SeesRawLeaksAndReleases)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    const struct
    {
        const char* name;
        std::function<void()> act;
        size_t gdi, gdiPlus, windows;
    } cases[] = {
        {"a section left", [] { RawSection(); }, 1, 0, 0},
        {"a section deleted", [] { DeleteObject(RawSection()); }, 0, 0, 0},
        {"a copy of a section left",
         [] {
             HBITMAP section = RawSection();
             CopyImage(section, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
             DeleteObject(section);
         },
         1, 0, 0},
        {"a font and a brush left",
         [] {
             LOGFONTW font = {};
             font.lfHeight = 12;
             CreateFontIndirectW(&font);
             CreateSolidBrush(RGB(1, 2, 3));
         },
         2, 0, 0},
        {"a GDI+ bitmap left", [] { new Gdiplus::Bitmap(4, 4, PixelFormat32bppARGB); }, 0, 1, 0},
        {"a GDI+ bitmap and its HBITMAP released",
         [] {
             Gdiplus::Bitmap* picture = new Gdiplus::Bitmap(4, 4, PixelFormat32bppARGB);
             HBITMAP handle = nullptr;
             picture->GetHBITMAP(Gdiplus::Color(0, 0, 0), &handle);
             DeleteObject(handle);
             delete picture;
         },
         0, 0, 0},
        {"a region handed to a window, the window left",
         [] {
             HWND window =
                 CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
             SetWindowRgn(window, CreateRectRgn(0, 0, 10, 10), FALSE);
         },
         0, 0, 1},
        {"a window destroyed",
         [] {
             DestroyWindow(
                 CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr));
         },
         0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wintest::CObjectCount count;
        const wintest::ObjectCounts before = count.Live();
        c.act();
        const wintest::ObjectCounts after = count.Live();
        EXPECT_EQ(after.gdi - before.gdi, c.gdi);
        EXPECT_EQ(after.gdiPlus - before.gdiPlus, c.gdiPlus);
        EXPECT_EQ(after.windows - before.windows, c.windows);
    }
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace

namespace {

const WCHAR kChildOnly[] = L"--gtest_also_run_disabled_tests --gtest_filter=ChildProcess.DISABLED_";

// Run by the test below in a child: passes with the child's own variables and in the folder it was given.
TEST(ChildProcess, DISABLED_SeesItsEnvironmentAndFolder)
{
    WCHAR value[MAX_PATH] = {}, folder[MAX_PATH] = {};
    EXPECT_EQ(GetEnvironmentVariableW(L"WINTEST_GONE", nullptr, 0), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"WINTEST_FOLDER", value, MAX_PATH), 0u);
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(std::wstring(folder) + L"\\", value);
}

// Run in a child that the test ends.
TEST(ChildProcess, DISABLED_RunsUntilEnded)
{
    WaitForSingleObject(GetCurrentProcess(), INFINITE);
}

TEST(ChildProcess, StartsInItsFolderWithItsEnvironmentAndIsEndedWhenItGoes)
{
    const std::wstring program = wintest::ProgramFolder() + L"wintest_tests.exe";
    const std::wstring folder = wintest::MakeTempFolder(L"child");
    SetEnvironmentVariableW(L"WINTEST_GONE", L"1");
    {
        wintest::CChildProcess child;
        ASSERT_TRUE(child.Start(
            program, std::wstring(kChildOnly) + L"SeesItsEnvironmentAndFolder", folder,
            {{L"WINTEST_GONE", std::nullopt}, {L"WINTEST_FOLDER", folder}, {L"GTEST_OUTPUT", std::nullopt}}));
        EXPECT_TRUE(child.WaitForExit(20000));
        EXPECT_EQ(child.ExitCode(), 0u);
    }
    SetEnvironmentVariableW(L"WINTEST_GONE", nullptr);
    HANDLE kept = nullptr;
    {
        wintest::CChildProcess child;
        ASSERT_TRUE(child.Start(program, std::wstring(kChildOnly) + L"RunsUntilEnded", std::wstring(),
                                {{L"GTEST_OUTPUT", std::nullopt}}));
        EXPECT_FALSE(child.WaitForExit(300));
        EXPECT_TRUE(child.Running());
        ASSERT_TRUE(
            DuplicateHandle(GetCurrentProcess(), child.Handle(), GetCurrentProcess(), &kept, SYNCHRONIZE, FALSE, 0));
    }
    EXPECT_EQ(WaitForSingleObject(kept, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(kept);
    wintest::RemoveTree(folder);
}

}  // namespace
