// Helpers of the service window tests: bitmaps from pixel functions, an import patch held for a scope.
#pragma once

#include "tools/wintest/ImportTable.h"

#include <windows.h>

#include <functional>

namespace uitest {

// A 32-bit bottom-up DIB section whose pixel (x, y) is colour(x, y).
HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int, int)>& colour);
COLORREF PixelOf(HBITMAP bitmap, int x, int y);
// Pixels of the width x height area inside the region.
int RegionArea(HRGN region, int width, int height);

// Points this test program's import of library!function at replacement until the object goes.
class ScopedImport
{
public:
    ScopedImport(const char* library, const char* function, void* replacement)
        : m_library(library), m_function(function)
    {
        m_real = wintest::PatchImport(::GetModuleHandleW(nullptr), library, function, replacement);
    }
    ~ScopedImport()
    {
        if (m_real)
            wintest::PatchImport(::GetModuleHandleW(nullptr), m_library, m_function, m_real);
    }
    ScopedImport(const ScopedImport&) = delete;
    ScopedImport& operator=(const ScopedImport&) = delete;

    template <typename Fn>
    Fn Real() const
    {
        return reinterpret_cast<Fn>(m_real);
    }
    bool Patched() const { return m_real != nullptr; }

private:
    const char* m_library;
    const char* m_function;
    void* m_real = nullptr;
};

}  // namespace uitest
