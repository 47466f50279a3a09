// Counts the GDI objects, GDI+ images and graphics, and windows that the code under test has made and not
// released, raw API calls included: GetGuiResources cannot serve, Wine answers it with 0.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace wintest {

struct ObjectCounts
{
    size_t gdi = 0;      // bitmaps, regions, fonts, brushes, pens and memory DCs
    size_t gdiPlus = 0;  // GDI+ images and graphics
    size_t windows = 0;  // windows made on the counting thread
};

// Success when after holds no more of any kind than before; else the two counts.
::testing::AssertionResult NoGrowth(const ObjectCounts& before, const ObjectCounts& after);

// GDI and GDI+ calls are seen by patching the import table of each module under test (the test program,
// a library it loads): the programs link -static, so their own import tables hold every gdi32, user32
// and gdiplus call they make. A region handed to SetWindowRgn counts as released, the window owns it.
// Windows are seen through a creation hook and WM_NCDESTROY on the thread that constructs the counter.
// One counter at a time; the patches stay for the life of the process (they only record).
class CObjectCount
{
public:
    CObjectCount();
    ~CObjectCount();
    CObjectCount(const CObjectCount&) = delete;
    CObjectCount& operator=(const CObjectCount&) = delete;

    // Patches module's imports; false when it has no import table.
    static bool HookModule(HMODULE module);
    // Every later LoadLibraryW/LoadLibraryExW of the hooked modules that loads a file of this name (no
    // folder, any case) has that library's imports patched before the call returns, so a library the code
    // under test loads and unloads itself is counted from its first export call on. One name at a time.
    static void HookLoadsOf(LPCWSTR fileName);

    // What is alive now among the objects made since the first hook.
    ObjectCounts Live() const;

private:
    HHOOK m_create = nullptr;
    HHOOK m_destroy = nullptr;
};

}  // namespace wintest
