// Setting.dll as the launcher loads it: exports by name and ordinal, a page inside the host window,
// repeated load, page, unload cycles without leaking GDI or user objects, and the unload contract.
#include "public/ProgramMessages.h"
#include "tools/wintest/ImportTable.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/WinTest.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

typedef int (*InitialPageInfoFn)(HWND);
typedef int (*SetPreAndNextDevFn)(LPCWSTR, LPCWSTR);
typedef void (*UnIntialPageInfoFn)();
typedef int (*ProcessFunctionFn)(UINT, WPARAM, LPARAM);
typedef BOOL (*DllPreTranslateMessageFn)(MSG*);

struct ExportRow
{
    const char* name;
    WORD ordinal;
};
const ExportRow kExports[] = {
    {"DllPreTranslateMessage", 1}, {"InitialPageInfo", 2},  {"ProcessFunction", 3},
    {"ProcessParentDef", 4},       {"SetPreAndNextDev", 5}, {"UnIntialPageInfo", 6},
};

template <class T>
T Bind(HMODULE dll, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// The store the library finds in the user's application-data folder records the headset as plugged, so
// the page starts without its no-device warning.
void RecordHeadsetPlugged()
{
    WCHAR appData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
    std::wstring folder = std::wstring(appData) + L"\\KALVOR QEV SYSTEM";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\VELMARO PRO";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(L"Setting", L"Plug", L"1", (folder + L"\\config.ini").c_str()));
}

HWND MakeHost()
{
    RecordHeadsetPlugged();
    return CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 500, 400, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(SettingDll, ExportsItsSixEntriesByNameAndOrdinal)
{
    HMODULE dll = LoadLibraryW(SETTING_DLL_PATH);
    ASSERT_NE(dll, nullptr);
    for (const ExportRow& row : kExports) {
        SCOPED_TRACE(row.name);
        FARPROC byName = GetProcAddress(dll, row.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName, GetProcAddress(dll, MAKEINTRESOURCEA(row.ordinal)));
    }
    // One entry under two names.
    EXPECT_EQ(GetProcAddress(dll, "ProcessFunction"), GetProcAddress(dll, "ProcessParentDef"));
    EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(7)), nullptr);
    FreeLibrary(dll);
}

TEST(SettingDll, LoadsShowsAndUnloadsRepeatedlyWithoutLeaks)
{
    HWND host = MakeHost();
    ASSERT_NE(host, nullptr);
    wintest::CObjectCount count;
    wintest::ObjectCounts before;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        HMODULE dll = LoadLibraryW(SETTING_DLL_PATH);
        ASSERT_NE(dll, nullptr);
        // Each load is a new image with a new import table.
        ASSERT_TRUE(wintest::CObjectCount::HookModule(dll));
        auto init = Bind<InitialPageInfoFn>(dll, "InitialPageInfo");
        auto names = Bind<SetPreAndNextDevFn>(dll, "SetPreAndNextDev");
        auto uninit = Bind<UnIntialPageInfoFn>(dll, "UnIntialPageInfo");
        auto pre = Bind<DllPreTranslateMessageFn>(dll, "DllPreTranslateMessage");
        EXPECT_EQ(init(host), 1);
        EXPECT_EQ(names(L"A", nullptr), 1);
        HWND page = FindWindowExW(host, nullptr, nullptr, TITLE_SETTINGS_PAGE);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(IsWindowVisible(page));
        RECT client = {};
        GetClientRect(page, &client);
        RECT hostClient = {};
        GetClientRect(host, &hostClient);
        EXPECT_EQ(client.right, hostClient.right);
        MSG msg = {page, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        pre(&msg);  // the page keeps Enter to itself without ending
        EXPECT_TRUE(IsWindow(page));
        uninit();
        uninit();  // a second call finds no page and no GDI+ to stop
        EXPECT_FALSE(IsWindow(page));
        EXPECT_TRUE(IsWindow(host));
        EXPECT_TRUE(FreeLibrary(dll));
        wintest::DrainMessages();
        if (round == 1)
            before = count.Live();
    }
    EXPECT_TRUE(wintest::NoGrowth(before, count.Live()));
    DestroyWindow(host);
}

// What the library does with GDI+ and its windows, seen through its imports.
struct Teardown
{
    std::set<ULONG_PTR> liveTokens;              // started and not yet shut down
    std::vector<std::string> callsDuringUnload;  // made from the library's DllMain
    bool unloading = false;

    typedef int(WINAPI* StartupFn)(ULONG_PTR*, const void*, void*);
    typedef void(WINAPI* ShutdownFn)(ULONG_PTR);
    typedef BOOL(WINAPI* UnregisterFn)(LPCWSTR, HINSTANCE);
    typedef BOOL(WINAPI* DestroyFn)(HWND);
    StartupFn startup = nullptr;
    ShutdownFn shutdown = nullptr;
    UnregisterFn unregister = nullptr;
    DestroyFn destroy = nullptr;
};
Teardown g_teardown;

void NoteUnloadCall(const char* name)
{
    if (g_teardown.unloading)
        g_teardown.callsDuringUnload.push_back(name);
}

int WINAPI RecordStartup(ULONG_PTR* token, const void* input, void* output)
{
    int status = g_teardown.startup(token, input, output);
    if (status == 0)
        g_teardown.liveTokens.insert(*token);
    return status;
}

void WINAPI RecordShutdown(ULONG_PTR token)
{
    NoteUnloadCall("GdiplusShutdown");
    g_teardown.liveTokens.erase(token);
    g_teardown.shutdown(token);
}

BOOL WINAPI RecordUnregister(LPCWSTR name, HINSTANCE instance)
{
    NoteUnloadCall("UnregisterClassW");
    return g_teardown.unregister(name, instance);
}

BOOL WINAPI RecordDestroy(HWND window)
{
    NoteUnloadCall("DestroyWindow");
    return g_teardown.destroy(window);
}

// The library took its page, GDI+ and window classes down in DllMain, where on Windows GdiplusShutdown
// and window teardown can deadlock on the loader lock. UnIntialPageInfo does it all; the unload does none.
TEST(SettingDll, UnIntialPageInfoTakesEverythingDownBeforeTheUnload)
{
    HWND host = MakeHost();
    HMODULE dll = LoadLibraryW(SETTING_DLL_PATH);
    ASSERT_NE(dll, nullptr);
    g_teardown = Teardown();
    // The library's image, and with it the patches, goes with FreeLibrary.
    g_teardown.startup = reinterpret_cast<Teardown::StartupFn>(
        wintest::PatchImport(dll, "gdiplus.dll", "GdiplusStartup", reinterpret_cast<void*>(&RecordStartup)));
    g_teardown.shutdown = reinterpret_cast<Teardown::ShutdownFn>(
        wintest::PatchImport(dll, "gdiplus.dll", "GdiplusShutdown", reinterpret_cast<void*>(&RecordShutdown)));
    g_teardown.unregister = reinterpret_cast<Teardown::UnregisterFn>(
        wintest::PatchImport(dll, "user32.dll", "UnregisterClassW", reinterpret_cast<void*>(&RecordUnregister)));
    g_teardown.destroy = reinterpret_cast<Teardown::DestroyFn>(
        wintest::PatchImport(dll, "user32.dll", "DestroyWindow", reinterpret_cast<void*>(&RecordDestroy)));
    ASSERT_TRUE(g_teardown.startup && g_teardown.shutdown && g_teardown.unregister && g_teardown.destroy);

    Bind<InitialPageInfoFn>(dll, "InitialPageInfo")(host);
    HWND page = FindWindowExW(host, nullptr, nullptr, TITLE_SETTINGS_PAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(g_teardown.liveTokens.size(), 1u);
    // The controls' own classes, registered as their windows would.
    const LPCWSTR classes[] = {L"Rgn Button", L"SkinScrollBarFrame"};
    for (LPCWSTR name : classes) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = dll;
        wc.lpszClassName = name;
        ASSERT_TRUE(RegisterClassW(&wc));
    }

    Bind<UnIntialPageInfoFn>(dll, "UnIntialPageInfo")();
    EXPECT_FALSE(IsWindow(page));
    EXPECT_TRUE(g_teardown.liveTokens.empty());
    for (LPCWSTR name : classes) {
        WNDCLASSW found = {};
        EXPECT_FALSE(GetClassInfoW(dll, name, &found));
    }
    g_teardown.unloading = true;
    EXPECT_TRUE(FreeLibrary(dll));
    g_teardown.unloading = false;
    EXPECT_EQ(g_teardown.callsDuringUnload, std::vector<std::string>());
    EXPECT_TRUE(IsWindow(host));
    DestroyWindow(host);
}

}  // namespace
