// The object counter: import-table patches for the GDI and GDI+ calls, thread hooks for the windows.
#include "tools/wintest/ObjectCount.h"

#include "tools/wintest/ImportTable.h"

#include <gdiplus.h>

#include <cwchar>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace wintest {

namespace {

namespace GdipFlat = Gdiplus::DllExports;

enum Kind
{
    kGdi,
    kGdiPlus,
    kWindow,
    kKinds
};

// Never destroyed: DeleteObject calls of static destructors still reach the patched entries.
struct Tracker
{
    std::mutex lock;
    std::set<const void*> live[kKinds];
    std::wstring loadName;
};

Tracker& State()
{
    static Tracker* tracker = new Tracker;
    return *tracker;
}

void Add(Kind kind, const void* object)
{
    if (!object)
        return;
    Tracker& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    t.live[kind].insert(object);
}

void Remove(Kind kind, const void* object)
{
    Tracker& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    t.live[kind].erase(object);
}

template <typename First, typename... Rest>
First FirstOf(First first, Rest...)
{
    return first;
}

template <typename... A>
auto LastOf(A... a)
{
    return std::get<sizeof...(A) - 1>(std::make_tuple(a...));
}

// The hook shapes, for a function of type Fn whose real entry is kept in Real.
template <typename Fn>
struct Hook;
template <typename R, typename... A>
struct Hook<R(WINAPI*)(A...)>
{
    using Fn = R(WINAPI*)(A...);
    // Returns the new object.
    template <Fn& Real, Kind K>
    static R WINAPI Returns(A... a)
    {
        R made = Real(a...);
        Add(K, reinterpret_cast<const void*>(made));
        return made;
    }
    // Hands the new object back through its last argument, status 0 on success.
    template <Fn& Real, Kind K>
    static R WINAPI Hands(A... a)
    {
        R status = Real(a...);
        auto out = LastOf(a...);
        if (status == 0 && out)
            Add(K, *out);
        return status;
    }
    // Releases its first argument; a failed release (a bitmap still selected, say) keeps it alive.
    template <Fn& Real, Kind K, bool StatusZero>
    static R WINAPI Releases(A... a)
    {
        const void* object = reinterpret_cast<const void*>(FirstOf(a...));
        R result = Real(a...);
        if (StatusZero ? result == 0 : result != 0)
            Remove(K, object);
        return result;
    }
};

#define REAL(ns, fn) decltype(&ns::fn) g_##fn = nullptr
REAL(, CreateDIBSection);
REAL(, CreateCompatibleBitmap);
REAL(, CreateBitmap);
REAL(, CreateBitmapIndirect);
REAL(, CreateDIBitmap);
REAL(, CreateRectRgn);
REAL(, CreateRectRgnIndirect);
REAL(, CreateRoundRectRgn);
REAL(, CreateEllipticRgn);
REAL(, CreateEllipticRgnIndirect);
REAL(, CreatePolygonRgn);
REAL(, CreatePolyPolygonRgn);
REAL(, ExtCreateRegion);
REAL(, CreateFontW);
REAL(, CreateFontIndirectW);
REAL(, CreateSolidBrush);
REAL(, CreatePatternBrush);
REAL(, CreateHatchBrush);
REAL(, CreateBrushIndirect);
REAL(, CreatePen);
REAL(, ExtCreatePen);
REAL(, CreateCompatibleDC);
REAL(, DeleteObject);
REAL(, DeleteDC);
REAL(, CopyImage);
REAL(, LoadImageW);
REAL(, LoadBitmapW);
REAL(, SetWindowRgn);
REAL(, LoadLibraryW);
REAL(, LoadLibraryExW);
REAL(GdipFlat, GdipCreateBitmapFromFile);
REAL(GdipFlat, GdipCreateBitmapFromFileICM);
REAL(GdipFlat, GdipCreateBitmapFromStream);
REAL(GdipFlat, GdipCreateBitmapFromStreamICM);
REAL(GdipFlat, GdipCreateBitmapFromHBITMAP);
REAL(GdipFlat, GdipCreateBitmapFromScan0);
REAL(GdipFlat, GdipCreateBitmapFromGraphics);
REAL(GdipFlat, GdipCreateBitmapFromGdiDib);
REAL(GdipFlat, GdipCreateBitmapFromHICON);
REAL(GdipFlat, GdipCreateBitmapFromResource);
REAL(GdipFlat, GdipLoadImageFromFile);
REAL(GdipFlat, GdipLoadImageFromStream);
REAL(GdipFlat, GdipCloneImage);
REAL(GdipFlat, GdipCloneBitmapArea);
REAL(GdipFlat, GdipCloneBitmapAreaI);
REAL(GdipFlat, GdipDisposeImage);
REAL(GdipFlat, GdipCreateHBITMAPFromBitmap);
REAL(GdipFlat, GdipCreateFromHDC);
REAL(GdipFlat, GdipCreateFromHWND);
REAL(GdipFlat, GdipGetImageGraphicsContext);
REAL(GdipFlat, GdipDeleteGraphics);
#undef REAL

// A copy with LR_COPYDELETEORG releases the original; only bitmaps are GDI objects.
HANDLE WINAPI HookCopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags)
{
    HANDLE copy = g_CopyImage(image, type, cx, cy, flags);
    if (copy && type == IMAGE_BITMAP) {
        if ((flags & LR_COPYDELETEORG) && copy != image)
            Remove(kGdi, image);
        Add(kGdi, copy);
    }
    return copy;
}

// Shared images belong to the system.
HANDLE WINAPI HookLoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    HANDLE image = g_LoadImageW(instance, name, type, cx, cy, flags);
    if (type == IMAGE_BITMAP && !(flags & LR_SHARED))
        Add(kGdi, image);
    return image;
}

int WINAPI HookSetWindowRgn(HWND window, HRGN region, BOOL redraw)
{
    const int done = g_SetWindowRgn(window, region, redraw);
    if (done)
        Remove(kGdi, region);
    return done;
}

Gdiplus::GpStatus WINGDIPAPI HookGdipCreateHBITMAPFromBitmap(Gdiplus::GpBitmap* bitmap, HBITMAP* made,
                                                             Gdiplus::ARGB background)
{
    const Gdiplus::GpStatus status = g_GdipCreateHBITMAPFromBitmap(bitmap, made, background);
    if (status == Gdiplus::Ok && made)
        Add(kGdi, *made);
    return status;
}

bool HookModuleImports(HMODULE module);

void HookIfNamed(HMODULE module)
{
    if (!module)
        return;
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    const WCHAR* name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    bool wanted = false;
    {
        Tracker& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        wanted = !t.loadName.empty() && _wcsicmp(name, t.loadName.c_str()) == 0;
    }
    if (wanted)
        HookModuleImports(module);
}

HMODULE WINAPI HookLoadLibraryW(LPCWSTR file)
{
    HMODULE module = g_LoadLibraryW(file);
    HookIfNamed(module);
    return module;
}

HMODULE WINAPI HookLoadLibraryExW(LPCWSTR file, HANDLE reserved, DWORD flags)
{
    HMODULE module = g_LoadLibraryExW(file, reserved, flags);
    if (!(flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)))
        HookIfNamed(module);
    return module;
}

struct ImportRow
{
    const char* dll;
    const char* name;
    void** real;
    void* hook;
};

#define MAKES(dll, ns, fn, kind) \
    { \
        dll, #fn, reinterpret_cast<void**>(&g_##fn), \
            reinterpret_cast<void*>(&Hook<decltype(&ns::fn)>::Returns<g_##fn, kind>) \
    }
#define HANDS(dll, ns, fn, kind) \
    { \
        dll, #fn, reinterpret_cast<void**>(&g_##fn), \
            reinterpret_cast<void*>(&Hook<decltype(&ns::fn)>::Hands<g_##fn, kind>) \
    }
#define RELEASES(dll, ns, fn, kind, statusZero) \
    { \
        dll, #fn, reinterpret_cast<void**>(&g_##fn), \
            reinterpret_cast<void*>(&Hook<decltype(&ns::fn)>::Releases<g_##fn, kind, statusZero>) \
    }
#define OWN(dll, fn) \
    { \
        dll, #fn, reinterpret_cast<void**>(&g_##fn), reinterpret_cast<void*>(&Hook##fn) \
    }

const ImportRow kImports[] = {
    MAKES("gdi32.dll", , CreateDIBSection, kGdi),
    MAKES("gdi32.dll", , CreateCompatibleBitmap, kGdi),
    MAKES("gdi32.dll", , CreateBitmap, kGdi),
    MAKES("gdi32.dll", , CreateBitmapIndirect, kGdi),
    MAKES("gdi32.dll", , CreateDIBitmap, kGdi),
    MAKES("gdi32.dll", , CreateRectRgn, kGdi),
    MAKES("gdi32.dll", , CreateRectRgnIndirect, kGdi),
    MAKES("gdi32.dll", , CreateRoundRectRgn, kGdi),
    MAKES("gdi32.dll", , CreateEllipticRgn, kGdi),
    MAKES("gdi32.dll", , CreateEllipticRgnIndirect, kGdi),
    MAKES("gdi32.dll", , CreatePolygonRgn, kGdi),
    MAKES("gdi32.dll", , CreatePolyPolygonRgn, kGdi),
    MAKES("gdi32.dll", , ExtCreateRegion, kGdi),
    MAKES("gdi32.dll", , CreateFontW, kGdi),
    MAKES("gdi32.dll", , CreateFontIndirectW, kGdi),
    MAKES("gdi32.dll", , CreateSolidBrush, kGdi),
    MAKES("gdi32.dll", , CreatePatternBrush, kGdi),
    MAKES("gdi32.dll", , CreateHatchBrush, kGdi),
    MAKES("gdi32.dll", , CreateBrushIndirect, kGdi),
    MAKES("gdi32.dll", , CreatePen, kGdi),
    MAKES("gdi32.dll", , ExtCreatePen, kGdi),
    MAKES("gdi32.dll", , CreateCompatibleDC, kGdi),
    RELEASES("gdi32.dll", , DeleteObject, kGdi, false),
    RELEASES("gdi32.dll", , DeleteDC, kGdi, false),
    OWN("user32.dll", CopyImage),
    OWN("user32.dll", LoadImageW),
    MAKES("user32.dll", , LoadBitmapW, kGdi),
    OWN("user32.dll", SetWindowRgn),
    OWN("kernel32.dll", LoadLibraryW),
    OWN("kernel32.dll", LoadLibraryExW),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromFile, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromFileICM, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromStream, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromStreamICM, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromHBITMAP, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromScan0, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromGraphics, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromGdiDib, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromHICON, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateBitmapFromResource, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipLoadImageFromFile, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipLoadImageFromStream, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCloneImage, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCloneBitmapArea, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCloneBitmapAreaI, kGdiPlus),
    RELEASES("gdiplus.dll", GdipFlat, GdipDisposeImage, kGdiPlus, true),
    OWN("gdiplus.dll", GdipCreateHBITMAPFromBitmap),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateFromHDC, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipCreateFromHWND, kGdiPlus),
    HANDS("gdiplus.dll", GdipFlat, GdipGetImageGraphicsContext, kGdiPlus),
    RELEASES("gdiplus.dll", GdipFlat, GdipDeleteGraphics, kGdiPlus, true),
};
#undef MAKES
#undef HANDS
#undef RELEASES
#undef OWN

// The real entries, taken from the libraries themselves: an entry read through a patched import table
// would be the hook.
void FindRealEntries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const ImportRow& row : kImports) {
            HMODULE dll = GetModuleHandleA(row.dll);
            if (!dll)
                dll = LoadLibraryA(row.dll);
            *row.real = dll ? reinterpret_cast<void*>(GetProcAddress(dll, row.name)) : nullptr;
        }
    });
}

const ImportRow* FindRow(const char* dll, const char* name, ULONG_PTR bound)
{
    for (const ImportRow& row : kImports) {
        if (!*row.real || _stricmp(dll, row.dll) != 0)
            continue;
        if (name ? strcmp(name, row.name) == 0 : bound == reinterpret_cast<ULONG_PTR>(*row.real))
            return &row;
    }
    return nullptr;
}

bool HookModuleImports(HMODULE module)
{
    FindRealEntries();
    return PatchImports(module, [](const char* dll, const char* name, ULONG_PTR bound) -> void* {
        const ImportRow* row = FindRow(dll, name, bound);
        return row ? row->hook : nullptr;
    });
}

// The system makes an input-method window per thread on its own.
bool IsSystemWindow(HWND window)
{
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpiW(name, L"IME") == 0 || lstrcmpiW(name, L"MSCTFIME UI") == 0;
}

LRESULT CALLBACK OnCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && !IsSystemWindow(reinterpret_cast<HWND>(wParam)))
        Add(kWindow, reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_NCDESTROY)
        Remove(kWindow, message->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

::testing::AssertionResult NoGrowth(const ObjectCounts& before, const ObjectCounts& after)
{
    if (after.gdi <= before.gdi && after.gdiPlus <= before.gdiPlus && after.windows <= before.windows)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "GDI objects " << before.gdi << " -> " << after.gdi << ", GDI+ objects "
                                         << before.gdiPlus << " -> " << after.gdiPlus << ", windows " << before.windows
                                         << " -> " << after.windows;
}

CObjectCount::CObjectCount()
{
    FindRealEntries();
    m_create = SetWindowsHookExW(WH_CBT, OnCreation, nullptr, GetCurrentThreadId());
    m_destroy = SetWindowsHookExW(WH_CALLWNDPROC, OnMessage, nullptr, GetCurrentThreadId());
    HookModule(GetModuleHandleW(nullptr));
}

CObjectCount::~CObjectCount()
{
    if (m_create)
        UnhookWindowsHookEx(m_create);
    if (m_destroy)
        UnhookWindowsHookEx(m_destroy);
    Tracker& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    t.live[kWindow].clear();
    t.loadName.clear();
}

bool CObjectCount::HookModule(HMODULE module)
{
    return HookModuleImports(module);
}

void CObjectCount::HookLoadsOf(LPCWSTR fileName)
{
    Tracker& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    t.loadName = fileName ? fileName : L"";
}

ObjectCounts CObjectCount::Live() const
{
    Tracker& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    ObjectCounts counts;
    counts.gdi = t.live[kGdi].size();
    counts.gdiPlus = t.live[kGdiPlus].size();
    counts.windows = t.live[kWindow].size();
    return counts;
}

}  // namespace wintest
