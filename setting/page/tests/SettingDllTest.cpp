// Setting.dll as the launcher loads it: exports by name and ordinal, a page inside the host window,
// and repeated load, page, unload cycles without leaking GDI or user objects.
#include <windows.h>

#include <gtest/gtest.h>

#include "public/ProgramMessages.h"
#include "tools/wintest/ObjectCount.h"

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
    {"DllPreTranslateMessage", 1}, {"InitialPageInfo", 2}, {"ProcessFunction", 3},
    {"ProcessParentDef", 4},       {"SetPreAndNextDev", 5}, {"UnIntialPageInfo", 6},
};

template <class T> T Bind(HMODULE dll, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

HWND MakeHost()
{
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
        MSG drained;
        while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&drained);
        if (round == 1)
            before = count.Live();
    }
    EXPECT_TRUE(wintest::NoGrowth(before, count.Live()));
    DestroyWindow(host);
}

TEST(SettingDll, UnloadsCleanlyWhenTheHostSkipsUnIntialPageInfo)
{
    HWND host = MakeHost();
    HMODULE dll = LoadLibraryW(SETTING_DLL_PATH);
    ASSERT_NE(dll, nullptr);
    Bind<InitialPageInfoFn>(dll, "InitialPageInfo")(host);
    HWND page = FindWindowExW(host, nullptr, nullptr, TITLE_SETTINGS_PAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(FreeLibrary(dll));
    EXPECT_FALSE(IsWindow(page));
    EXPECT_TRUE(IsWindow(host));
    DestroyWindow(host);
}

}  // namespace
