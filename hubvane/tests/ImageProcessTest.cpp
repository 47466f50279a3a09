// Picture and region functions: masks to regions, cut areas, loading and saving BMP files.
#include "hubvane/ImageProcess.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A 32-bit section painted pixel by pixel; negative height makes it top-down.
HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int x, int y)>& colour)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    const int rows = height < 0 ? -height : height;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < rows; ++y) {
        const int memoryRow = height < 0 ? y : rows - 1 - y;
        for (int x = 0; x < width; ++x) {
            COLORREF c = colour(x, y);
            pixels[memoryRow * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    return bitmap;
}

COLORREF PixelAt(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof(bm), &bm);
    return {bm.bmWidth, bm.bmHeight};
}

bool RegionEquals(HRGN region, int left, int top, int right, int bottom)
{
    HRGN expected = CreateRectRgn(left, top, right, bottom);
    bool same = EqualRgn(region, expected) != FALSE;
    DeleteObject(expected);
    return same;
}

const COLORREF kWhite = RGB(255, 255, 255);

TEST(BitmapToRegion, WhiteBorderGivesInnerSquare)
{
    HBITMAP mask = MakeBitmap(
        10, 10, [](int x, int y) { return x == 0 || y == 0 || x == 9 || y == 9 ? kWhite : RGB(20, 30, 40); });
    HRGN region = BitmapToRegion(mask, kWhite, 0);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(RegionEquals(region, 1, 1, 9, 9));
    DeleteObject(region);
    DeleteObject(mask);
    EXPECT_EQ(BitmapToRegion(NULL, kWhite, 0), nullptr);
}

// The key used to be compared with the pixel's bytes in memory order, so red was taken for blue.
TEST(BitmapToRegion, ColourKeyComparesRedWithRed)
{
    // Left half pure red, right half pure blue; red is the key.
    HBITMAP picture = MakeBitmap(8, 4, [](int x, int) { return x < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    HRGN region = BitmapToRegion(picture, RGB(255, 0, 0), 0);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(RegionEquals(region, 4, 0, 8, 4));
    DeleteObject(region);

    // A tolerance widens each component's range upwards.
    HRGN tolerant = BitmapToRegion(picture, RGB(0, 0, 200), RGB(0, 0, 100));
    ASSERT_NE(tolerant, nullptr);
    EXPECT_TRUE(RegionEquals(tolerant, 0, 0, 4, 4));
    DeleteObject(tolerant);
    DeleteObject(picture);
}

// A top-down picture used to give a negative size and writes past the copy's buffer.
TEST(BitmapToRegion, TopDownPicture)
{
    HBITMAP picture = MakeBitmap(6, -5, [](int, int y) { return y < 2 ? RGB(1, 1, 1) : kWhite; });
    HRGN region = BitmapToRegion(picture, kWhite, 0);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(RegionEquals(region, 0, 0, 6, 2));
    DeleteObject(region);
    DeleteObject(picture);
}

TEST(BitmapToRegion, MoreThanOneBatchOfRectangles)
{
    // One run a row, stepping right, so no two rows merge into one rectangle.
    const int rows = 3000;
    HBITMAP picture = MakeBitmap(8, rows, [](int x, int y) { return x == y % 8 ? RGB(0, 0, 0) : kWhite; });
    HRGN region = BitmapToRegion(picture, kWhite, 0);
    ASSERT_NE(region, nullptr);
    for (int y : {0, 1999, 2000, 2001, 2999}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(PtInRegion(region, y % 8, y));
        EXPECT_FALSE(PtInRegion(region, (y + 1) % 8, y));
    }
    DWORD bytes = GetRegionData(region, 0, NULL);
    std::vector<BYTE> data(bytes);
    GetRegionData(region, bytes, reinterpret_cast<RGNDATA*>(data.data()));
    EXPECT_EQ(reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount, static_cast<DWORD>(rows));
    DeleteObject(region);
    DeleteObject(picture);
}

TEST(CopyBitmapArea, CutsTheArea)
{
    HBITMAP source = MakeBitmap(40, 30, [](int x, int y) { return RGB(x * 5, y * 5, 7); });
    HBITMAP area = NULL;
    HDC screen = GetDC(NULL);
    CopyBitmapArea(screen, area, source, 5, 5, 25, 15);
    ASSERT_NE(area, nullptr);
    SIZE size = SizeOf(area);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 10);
    EXPECT_EQ(PixelAt(area, 0, 0), RGB(25, 25, 7));
    EXPECT_EQ(PixelAt(area, 19, 9), RGB(120, 70, 7));

    // Without a source nothing changes.
    HBITMAP kept = area;
    CopyBitmapArea(screen, area, NULL, 0, 0, 5, 5);
    EXPECT_EQ(area, kept);
    ReleaseDC(NULL, screen);
    DeleteObject(area);
    DeleteObject(source);
}

class PictureFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = wintest::MakeTempFolder(L"pic"); }
    void TearDown() override { wintest::RemoveTree(m_folder); }
    std::wstring m_folder;
};

TEST_F(PictureFileTest, SavedBitmapLoadsBack)
{
    HBITMAP original = MakeBitmap(7, 5, [](int x, int y) { return RGB(x * 30, y * 40, 200); });
    HANDLE dib = DDBToDIB(original, BI_RGB);
    ASSERT_NE(dib, nullptr);
    const std::wstring path = m_folder + L"saved.bmp";
    EXPECT_TRUE(WriteDIB(dib, path.c_str()));
    GlobalFree(dib);

    HBITMAP loaded = NULL;
    SIZE size = {};
    LoadPictureFile(path.c_str(), loaded, &size);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(size.cx, 7);
    EXPECT_EQ(size.cy, 5);
    // The loader's own object is gone by now; the attached bitmap must still be whole.
    EXPECT_EQ(PixelAt(loaded, 0, 0), RGB(0, 0, 200));
    EXPECT_EQ(PixelAt(loaded, 6, 4), RGB(180, 160, 200));

    // A second load replaces the bitmap; a missing file leaves bitmap and size alone.
    SIZE untouched = {-1, -1};
    HBITMAP before = loaded;
    LoadPictureFile((m_folder + L"absent.bmp").c_str(), loaded, &untouched);
    EXPECT_EQ(loaded, before);
    EXPECT_EQ(untouched.cx, -1);
    ASSERT_TRUE(wintest::WriteFileBytes(m_folder + L"junk.bmp", "not a picture"));
    LoadPictureFile((m_folder + L"junk.bmp").c_str(), loaded, &untouched);
    EXPECT_EQ(loaded, before);
    EXPECT_EQ(untouched.cx, -1);
    DeleteObject(loaded);
    DeleteObject(original);
}

TEST(DibNumColors, ByBitCount)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    const struct
    {
        WORD bits;
        DWORD used;
        WORD colours;
    } cases[] = {
        {1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {8, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        header.biBitCount = c.bits;
        header.biClrUsed = c.used;
        EXPECT_EQ(DibNumColors(&header), c.colours);
        EXPECT_EQ(DibPaletteSize(&header), c.colours * 4);
    }
    BITMAPCOREHEADER core = {sizeof(core), 1, 1, 1, 4};
    EXPECT_EQ(DibPaletteSize(&core), 16 * 3);
}

}  // namespace
