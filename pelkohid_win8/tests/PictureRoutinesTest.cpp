// The service's picture routines: mask regions, picture files, part copies, packed DIBs and BMP files.
#include "pelkohid_win8/PictureRoutines.h"
#include "pelkohid_win8/tests/UiTestKit.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/WinTest.h"

#include <olectl.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kKeyWhite = static_cast<COLORREF>(-1);

struct RegionCase
{
    const char* name;
    int width, height;
    std::function<COLORREF(int, int)> colour;
    COLORREF key, tolerance;
    int mode, limit;
    std::function<bool(int, int)> inside;  // null: no region at all
};

TEST(BitmapToRegion, KeepsThePixelsOutsideTheKeyRange)
{
    auto border = [](int x, int y) { return x == 0 || y == 0 || x == 9 || y == 9 ? kWhite : RGB(20, 30, 40); };
    auto notWhite = [&](int x, int y) { return border(x, y) != kWhite; };
    const RegionCase cases[] = {
        {"white border gives the inner square", 10, 10, border, kKeyWhite, 0, 0, 0, notWhite},
        {"an all-white mask gives no region", 12, 6, [](int, int) { return kWhite; }, kKeyWhite, 0, 0, 0, nullptr},
        {"near-white is inside the window", 8, 4, [](int x, int) { return x % 2 ? RGB(254, 255, 255) : kWhite; },
         kKeyWhite, 0, 0, 0, [](int x, int) { return x % 2 == 1; }},
        // Red key with tolerance 20 in red only: (230, 0, 0) is cut, (200, 0, 0) and blue stay.
        {"the key's red byte is compared with red", 9, 3,
         [](int x, int) { return x < 3 ? RGB(230, 0, 0)
                              : x < 6  ? RGB(200, 0, 0)
                                       : RGB(0, 0, 230); }, RGB(220, 0, 0),
         RGB(20, 0, 0), 0, 0, [](int x, int) { return x >= 3; }},
        {"mode 2 scans each row from the limit", 10, 4, [](int, int) { return RGB(1, 2, 3); }, kKeyWhite, 0, 2, 6,
         [](int x, int) { return x >= 6; }},
        {"mode 3 keeps only rows below the limit", 6, 8, [](int, int) { return RGB(1, 2, 3); }, kKeyWhite, 0, 3, 4,
         [](int, int y) { return y > 4; }},
        // 100 x 60 with every other pixel opaque: 3000 runs, over one batch of 2000 rectangles.
        {"more than 2000 runs", 100, 60, [](int x, int) { return x % 2 ? kWhite : RGB(200, 0, 0); }, kKeyWhite, 0, 0, 0,
         [](int x, int) { return x % 2 == 0; }},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = uitest::MakeBitmap(c.width, c.height, c.colour);
        HRGN region = BitmapToRegionEx(bitmap, c.mode, c.limit, c.key, c.tolerance);
        if (!c.inside) {
            EXPECT_EQ(region, nullptr);
        } else {
            ASSERT_NE(region, nullptr);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (c.inside(x, y) != (::PtInRegion(region, x, y) != FALSE))
                        ADD_FAILURE() << "pixel " << x << "," << y;
        }
        if (c.mode == 0) {
            HRGN plain = BitmapToRegion(bitmap, c.key, c.tolerance);
            EXPECT_TRUE(plain ? region && ::EqualRgn(plain, region) : !region);
            if (plain)
                ::DeleteObject(plain);
        }
        if (region)
            ::DeleteObject(region);
        ::DeleteObject(bitmap);
    }
    EXPECT_EQ(BitmapToRegion(nullptr, kKeyWhite, 0), nullptr);
}

// The rectangle buffer's growth was not checked: a failed growth wrote through a null block.
HGLOBAL WINAPI FailingReAlloc(HGLOBAL, SIZE_T, UINT)
{
    return nullptr;
}

TEST(BitmapToRegion, AFailedGrowthOfTheRectangleBufferGivesNoRegion)
{
    HBITMAP bitmap = uitest::MakeBitmap(100, 4, [](int x, int) { return x % 2 ? kWhite : 0; });  // 200 runs
    wintest::CObjectCount count;
    ASSERT_TRUE(wintest::CObjectCount::HookModule(::GetModuleHandleW(nullptr)));
    const wintest::ObjectCounts before = count.Live();
    {
        uitest::ScopedImport realloc("kernel32.dll", "GlobalReAlloc", reinterpret_cast<void*>(&FailingReAlloc));
        ASSERT_TRUE(realloc.Patched());
        EXPECT_EQ(BitmapToRegion(bitmap, kKeyWhite, 0), nullptr);
    }
    EXPECT_TRUE(wintest::NoGrowth(before, count.Live()));
    HRGN region = BitmapToRegion(bitmap, kKeyWhite, 0);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(uitest::RegionArea(region, 100, 4), 200);
    ::DeleteObject(region);
    ::DeleteObject(bitmap);
}

TEST(DIBNumColors, CountsTheColourTableOfBothHeaderKinds)
{
    struct Row
    {
        DWORD size;
        WORD bits;
        DWORD used;
        WORD colours, tableBytes;
    } rows[] = {
        {40, 1, 0, 2, 8},    {40, 4, 0, 16, 64}, {40, 8, 0, 256, 1024}, {40, 24, 0, 0, 0},
        {40, 8, 17, 17, 68}, {12, 4, 0, 16, 48}, {12, 8, 0, 256, 768},  {12, 32, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "header " << r.size << " bits " << r.bits << " used " << r.used);
        BITMAPINFOHEADER info = {};
        BITMAPCOREHEADER core = {};
        const void* header = &info;
        if (r.size == 40) {
            info.biSize = 40;
            info.biBitCount = r.bits;
            info.biClrUsed = r.used;
        } else {
            core.bcSize = 12;
            core.bcBitCount = r.bits;
            header = &core;
        }
        EXPECT_EQ(DIBNumColors(header), r.colours);
        EXPECT_EQ(DIBColorTableSize(header), r.tableBytes);
    }
}

class PictureFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = wintest::MakeTempFolder(L"pic"); }
    void TearDown() override { wintest::RemoveTree(m_folder); }

    // A 24-bit BMP file of the picture, written by DDBToDIB and WriteDIB.
    std::wstring WriteBmp(const wchar_t* name, int width, int height, const std::function<COLORREF(int, int)>& c)
    {
        HBITMAP bitmap = uitest::MakeBitmap(width, height, c);
        HANDLE dib = DDBToDIB(bitmap, BI_RGB, nullptr);
        const std::wstring path = m_folder + name;
        EXPECT_NE(dib, nullptr);
        EXPECT_TRUE(WriteDIB(dib, path.c_str()));
        ::GlobalFree(dib);
        ::DeleteObject(bitmap);
        return path;
    }

    std::wstring m_folder;
};

COLORREF Quarters(int x, int y)
{
    return x < 8 ? (y < 4 ? RGB(255, 0, 0) : RGB(0, 255, 0)) : (y < 4 ? RGB(0, 0, 255) : RGB(10, 20, 30));
}

TEST_F(PictureFileTest, ABitmapWrittenAsBmpLoadsBackWithItsSizeAndPixels)
{
    const std::wstring path = WriteBmp(L"q.bmp", 16, 8, Quarters);
    const std::string bytes = wintest::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(&bytes[2]), bytes.size());

    CBitmap bitmap;
    CSize size(-1, -1);
    ASSERT_TRUE(LoadPictureFile(nullptr, path.c_str(), bitmap, size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 8);
    for (POINT p : {POINT{0, 0}, POINT{0, 7}, POINT{15, 0}, POINT{15, 7}})
        EXPECT_EQ(uitest::PixelOf(bitmap, p.x, p.y), Quarters(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(PictureFileTest, AFailedLoadLeavesBitmapAndSizeUntouched)
{
    CBitmap bitmap;
    bitmap.Attach(uitest::MakeBitmap(3, 2, [](int, int) { return 0; }));
    const HGDIOBJ held = bitmap.GetSafeHandle();
    const std::wstring junk = m_folder + L"junk.jpg";
    ASSERT_TRUE(wintest::WriteFileBytes(junk, std::string(64, 'x')));
    for (const std::wstring& path : {m_folder + L"missing.bmp", junk}) {
        CSize size(7, 9);
        EXPECT_FALSE(LoadPictureFile(nullptr, path.c_str(), bitmap, size));
        EXPECT_EQ(bitmap.GetSafeHandle(), held);
        EXPECT_EQ(size.cx, 7);
        EXPECT_EQ(size.cy, 9);
    }
}

// What the OLE picture loader handed out, with a reference of the test's own.
IPicture* g_picture = nullptr;
decltype(&::OleLoadPicture) g_realOleLoadPicture = nullptr;
HRESULT WINAPI RecordingOleLoadPicture(LPSTREAM stream, LONG size, BOOL runmode, REFIID iid, LPVOID* out)
{
    const HRESULT hr = g_realOleLoadPicture(stream, size, runmode, iid, out);
    if (SUCCEEDED(hr) && *out) {
        g_picture = static_cast<IPicture*>(*out);
        g_picture->AddRef();
    }
    return hr;
}

// The loaded picture's own bitmap was attached and the picture object never released: each load leaked
// the picture, and its bitmap lived on only while nothing released it.
TEST_F(PictureFileTest, LoadKeepsACopyAndReleasesThePicture)
{
    const std::wstring path = WriteBmp(L"q.bmp", 16, 8, Quarters);
    wintest::CObjectCount count;
    ASSERT_TRUE(wintest::CObjectCount::HookModule(::GetModuleHandleW(nullptr)));
    const wintest::ObjectCounts before = count.Live();
    {
        uitest::ScopedImport hook("oleaut32.dll", "OleLoadPicture", reinterpret_cast<void*>(&RecordingOleLoadPicture));
        ASSERT_TRUE(hook.Patched());
        g_realOleLoadPicture = hook.Real<decltype(&::OleLoadPicture)>();
        CBitmap bitmap;
        CSize size;
        for (int i = 0; i < 3; ++i) {
            g_picture = nullptr;
            ASSERT_TRUE(LoadPictureFile(nullptr, path.c_str(), bitmap, size));
            ASSERT_NE(g_picture, nullptr);
            OLE_HANDLE handle = 0;
            g_picture->get_Handle(&handle);
            EXPECT_NE(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), bitmap.GetSafeHandle());
            EXPECT_EQ(g_picture->Release(), 0u) << "the picture object is still referenced";
            EXPECT_EQ(uitest::PixelOf(bitmap, 15, 7), Quarters(15, 7));
        }
    }
    EXPECT_TRUE(wintest::NoGrowth(before, count.Live()));
}

HGLOBAL g_streamBlock = nullptr;
std::set<HGLOBAL> g_freed;
decltype(&::GlobalFree) g_realGlobalFree = nullptr;
HRESULT WINAPI NoStream(HGLOBAL block, BOOL, LPSTREAM* stream)
{
    g_streamBlock = block;
    *stream = nullptr;
    return E_OUTOFMEMORY;
}
HGLOBAL WINAPI RecordingGlobalFree(HGLOBAL block)
{
    g_freed.insert(block);
    return g_realGlobalFree(block);
}

// "The stream frees the memory" holds only once a stream exists: without one the file's block was lost.
TEST_F(PictureFileTest, WithoutAStreamTheFilesBlockIsFreed)
{
    const std::wstring path = WriteBmp(L"q.bmp", 4, 4, Quarters);
    uitest::ScopedImport stream("ole32.dll", "CreateStreamOnHGlobal", reinterpret_cast<void*>(&NoStream));
    uitest::ScopedImport free("kernel32.dll", "GlobalFree", reinterpret_cast<void*>(&RecordingGlobalFree));
    ASSERT_TRUE(stream.Patched() && free.Patched());
    g_realGlobalFree = free.Real<decltype(&::GlobalFree)>();
    g_freed.clear();
    CBitmap bitmap;
    CSize size;
    EXPECT_FALSE(LoadPictureFile(nullptr, path.c_str(), bitmap, size));
    ASSERT_NE(g_streamBlock, nullptr);
    EXPECT_EQ(g_freed.count(g_streamBlock), 1u);
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
}

TEST(CopyBitmapPart, CopiesThePartAndReplacesTheTargetsPicture)
{
    CBitmap source;
    source.Attach(uitest::MakeBitmap(16, 8, Quarters));
    CClientDC screen(nullptr);
    CBitmap target;
    wintest::CObjectCount count;
    ASSERT_TRUE(wintest::CObjectCount::HookModule(::GetModuleHandleW(nullptr)));
    CopyBitmapPart(&screen, target, source, 6, 2, 12, 6);
    const wintest::ObjectCounts once = count.Live();
    for (int i = 0; i < 5; ++i)
        CopyBitmapPart(&screen, target, source, 6, 2, 12, 6);
    EXPECT_TRUE(wintest::NoGrowth(once, count.Live()));
    BITMAP info = {};
    target.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(uitest::PixelOf(target, 0, 0), Quarters(6, 2));
    EXPECT_EQ(uitest::PixelOf(target, 5, 3), Quarters(11, 5));

    CBitmap empty;
    const HGDIOBJ held = target.GetSafeHandle();
    CopyBitmapPart(&screen, target, empty, 0, 0, 2, 2);
    EXPECT_EQ(target.GetSafeHandle(), held);
}

// A packed DIB block of the given header with room for bytes after it.
HGLOBAL MakeBlock(const BITMAPINFOHEADER& header, SIZE_T extra)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(header) + extra);
    memcpy(::GlobalLock(block), &header, sizeof(header));
    ::GlobalUnlock(block);
    return block;
}

// A bad block truncated the file before it was looked at, and a header claiming more than the block read
// past its end.
TEST_F(PictureFileTest, ABadBlockLeavesAnExistingFileAsItWas)
{
    const std::wstring path = m_folder + L"keep.bmp";
    ASSERT_TRUE(wintest::WriteFileBytes(path, "old content"));
    BITMAPINFOHEADER header = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BITMAPINFOHEADER core = header;
    core.biSize = 12;
    HGLOBAL shortBlock = MakeBlock(header, 16 * 3 * 16 - 1);  // one byte short of the pixels
    HGLOBAL coreBlock = MakeBlock(core, 4096);
    HGLOBAL tiny = ::GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_FALSE(WriteDIB(nullptr, path.c_str()));
    EXPECT_FALSE(WriteDIB(shortBlock, path.c_str()));
    EXPECT_FALSE(WriteDIB(coreBlock, path.c_str()));
    EXPECT_FALSE(WriteDIB(tiny, path.c_str()));
    EXPECT_EQ(wintest::ReadFileBytes(path), "old content");
    ::GlobalFree(shortBlock);
    ::GlobalFree(coreBlock);
    ::GlobalFree(tiny);

    HGLOBAL exact = MakeBlock(header, 16 * 3 * 16);
    EXPECT_TRUE(WriteDIB(exact, path.c_str()));
    EXPECT_EQ(wintest::ReadFileBytes(path).size(), 14u + 40u + 16 * 3 * 16);
    ::GlobalFree(exact);
}

int g_writes = 0;
decltype(&::WriteFile) g_realWriteFile = nullptr;
BOOL WINAPI SecondWriteFails(HANDLE file, LPCVOID data, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped)
{
    if (++g_writes == 2) {
        ::SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return g_realWriteFile(file, data, bytes, done, overlapped);
}

// A write error threw a file exception through the caller and left a partial file.
TEST_F(PictureFileTest, AWriteErrorAnswersFalseAndDeletesThePartialFile)
{
    HBITMAP bitmap = uitest::MakeBitmap(8, 8, Quarters);
    HANDLE dib = DDBToDIB(bitmap, BI_RGB, nullptr);
    ASSERT_NE(dib, nullptr);
    const std::wstring path = m_folder + L"partial.bmp";
    {
        uitest::ScopedImport write("kernel32.dll", "WriteFile", reinterpret_cast<void*>(&SecondWriteFails));
        ASSERT_TRUE(write.Patched());
        g_realWriteFile = write.Real<decltype(&::WriteFile)>();
        g_writes = 0;
        EXPECT_FALSE(WriteDIB(dib, path.c_str()));
    }
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    ::GlobalFree(dib);
    ::DeleteObject(bitmap);
}

TEST(DDBToDIB, RefusesBitFieldsAndConvertsWithTheImageSize)
{
    HBITMAP bitmap = uitest::MakeBitmap(5, 3, Quarters);
    EXPECT_EQ(DDBToDIB(bitmap, BI_BITFIELDS, nullptr), nullptr);
    EXPECT_EQ(DDBToDIB(nullptr, BI_RGB, nullptr), nullptr);
    HANDLE dib = DDBToDIB(bitmap, BI_RGB, nullptr);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib));
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 5);
    EXPECT_EQ(header->biHeight, 3);
    EXPECT_EQ(header->biBitCount, 32);
    EXPECT_EQ(header->biSizeImage, 5u * 4 * 3);
    EXPECT_GE(::GlobalSize(dib), 40u + 5 * 4 * 3);
    ::GlobalUnlock(dib);
    ::GlobalFree(dib);
    ::DeleteObject(bitmap);
}

}  // namespace
