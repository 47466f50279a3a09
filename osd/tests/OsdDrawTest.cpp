// The popup's pictures and drawing, checked in the DIB handed to the layered window: colours and alpha of
// every pixel against the pictures decoded on their own and composed here.
#include "osd/OsdCanvas.h"
#include "osd/resource.h"

#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A picture decoded straight from its resource bytes into premultiplied ARGB rows.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<DWORD> argb;
    DWORD At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

Pixels Decode(UINT resource)
{
    Pixels pixels;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource), L"PNG");
    if (!found)
        return pixels;
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    IStream* stream = SHCreateMemStream(bytes, SizeofResource(module, found));
    {
        Gdiplus::Bitmap bitmap(stream);
        Gdiplus::BitmapData data = {};
        Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
        if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
            pixels.width = all.Width;
            pixels.height = all.Height;
            for (int y = 0; y < all.Height; ++y) {
                const DWORD* row =
                    reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
                pixels.argb.insert(pixels.argb.end(), row, row + all.Width);
            }
            bitmap.UnlockBits(&data);
        }
    }
    stream->Release();
    return pixels;
}

// Premultiplied source-over.
DWORD Over(DWORD source, DWORD target)
{
    DWORD keep = 255 - (source >> 24), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        DWORD s = (source >> shift) & 0xFF, t = (target >> shift) & 0xFF;
        out |= std::min<DWORD>(255, s + (t * keep + 127) / 255) << shift;
    }
    return out;
}

bool Near(DWORD a, DWORD b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

// Counts the canvas pixels of the rectangle that differ from the expected ones (beyond rounding).
int Mismatches(const COsdCanvas& canvas, const Pixels& expected, const OsdRect& r)
{
    int wrong = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            wrong += !Near(canvas.Pixel(x, y), expected.At(x, y), 2);
    return wrong;
}

class OsdDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        for (size_t i = 0; i < kOsdSpriteCount; ++i)
            ASSERT_TRUE(m_sprites[i].Load(GetModuleHandleW(nullptr), kOsdSpritePictures[i])) << "sprite " << i;
    }

    // The picture of the type drawn with the overlays of its kind for the value.
    void DrawType(UINT type, UINT value, COsdCanvas& canvas)
    {
        const OsdPictureRow* row = FindOsdPicture(type);
        ASSERT_NE(nullptr, row);
        COsdPicture picture;
        ASSERT_TRUE(picture.Load(GetModuleHandleW(nullptr), row->picture));
        ASSERT_TRUE(canvas.Create(nullptr, picture.Width(), picture.Height()));
        ASSERT_TRUE(canvas.Draw(picture, OsdOverlaysFor(row->drawing, value), m_sprites, kOsdSpriteCount));
    }

    // What the drawing should give: the picture with each overlay's sprite rectangle composed over it.
    Pixels Compose(UINT picture, const std::vector<OsdOverlay>& overlays)
    {
        Pixels result = Decode(picture);
        for (const OsdOverlay& overlay : overlays) {
            Pixels sprite = Decode(kOsdSpritePictures[overlay.sprite]);
            OsdRect r =
                ClipToPicture(ClipToPicture(overlay.rect, result.width, result.height), sprite.width, sprite.height);
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    result.argb[static_cast<size_t>(y) * result.width + x] = Over(sprite.At(x, y), result.At(x, y));
        }
        return result;
    }

    CGdiplusSession m_gdiplus;
    COsdPicture m_sprites[kOsdSpriteCount];
};

TEST_F(OsdDrawTest, EveryPictureAndSpriteIsAResourceOfItsSize)
{
    struct Case
    {
        UINT first, last;
        int width, height;
    };
    const Case cases[] = {
        {IDB_OSD_DPI_STAGE_1, IDB_OSD_DPI_STAGE_6, 128, 128},
        {IDB_OSD_MUTE, IDB_OSD_MUTE, 128, 128},
        {IDB_OSD_NEXT_TRACK, IDB_OSD_PROFILE_6, 128, 128},
        {IDB_OSD_UNMUTE, IDB_OSD_UNMUTE, 128, 128},
        {IDB_OSD_DPI_Y, IDB_OSD_DPI_Y, 533, 226},
        {IDB_OSD_DPI_SETTING, IDB_OSD_DPI_SETTING, 533, 226},
        {IDB_OSD_DPI_X, IDB_OSD_DPI_X, 533, 226},
        {IDB_OSD_VOLUME_ALT, IDB_OSD_DIAL_03, 271, 221},
        {IDB_OSD_DIGIT_0, IDB_OSD_DIGIT_9, 533, 226},
        {IDB_OSD_DIAL_04, IDB_OSD_DIAL_10, 271, 221},
    };
    int count = 0;
    for (const Case& c : cases) {
        for (UINT id = c.first; id <= c.last; ++id, ++count) {
            SCOPED_TRACE("PNG " + std::to_string(id));
            HRSRC found = FindResourceExW(GetModuleHandleW(nullptr), L"PNG", MAKEINTRESOURCEW(id),
                                          MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
            EXPECT_NE(nullptr, found);
            COsdPicture picture;
            ASSERT_TRUE(picture.Load(GetModuleHandleW(nullptr), id));
            EXPECT_EQ(c.width, picture.Width());
            EXPECT_EQ(c.height, picture.Height());
        }
    }
    EXPECT_EQ(43, count);
}

TEST_F(OsdDrawTest, MissingPictureLoadsEmptyAndDrawsNothing)
{
    COsdPicture missing;
    EXPECT_FALSE(missing.Load(GetModuleHandleW(nullptr), 4242));
    EXPECT_EQ(nullptr, missing.Get());
    EXPECT_EQ(0, missing.Width());
    COsdCanvas canvas;
    EXPECT_FALSE(canvas.Create(nullptr, missing.Width(), missing.Height()));
    ASSERT_TRUE(canvas.Create(nullptr, 16, 16));
    EXPECT_TRUE(canvas.Draw(missing, {{0, {0, 0, 16, 16}}}, &missing, 1));
    EXPECT_EQ(0u, canvas.Pixel(8, 8));
}

// Guards the picture outliving the memory it was decoded from: drawn long after loading, with the heap
// reused in between, it is still the picture.
TEST_F(OsdDrawTest, PlainPictureKeepsItsColoursAndAlpha)
{
    const UINT types[] = {1, 6, 12, 24, 9};
    for (UINT type : types) {
        SCOPED_TRACE("type " + std::to_string(type));
        const OsdPictureRow* row = FindOsdPicture(type);
        COsdPicture picture;
        ASSERT_TRUE(picture.Load(GetModuleHandleW(nullptr), row->picture));
        for (int i = 0; i < 64; ++i) {
            HGLOBAL churn = GlobalAlloc(GMEM_MOVEABLE, 64 * 1024);
            if (void* p = GlobalLock(churn)) {
                memset(p, 0xA5, 64 * 1024);
                GlobalUnlock(churn);
            }
            GlobalFree(churn);
        }
        COsdCanvas canvas;
        ASSERT_TRUE(canvas.Create(nullptr, picture.Width(), picture.Height()));
        ASSERT_TRUE(canvas.Draw(picture, {}, m_sprites, kOsdSpriteCount));
        Pixels expected = Decode(row->picture);
        EXPECT_EQ(0, Mismatches(canvas, expected, {0, 0, canvas.Width(), canvas.Height()}));
        // Rounded corners stay see-through and the card nearly opaque: the alpha reaches the DIB.
        EXPECT_EQ(0u, canvas.Pixel(0, 0) >> 24);
        EXPECT_GE(canvas.Pixel(canvas.Width() / 2, canvas.Height() / 2) >> 24, 240u);
    }
}

TEST_F(OsdDrawTest, VolumeDialShowsTheSpriteOfTheValue)
{
    struct Case
    {
        UINT type, value, picture;
        size_t sprite;
    };
    const Case cases[] = {{4, 37, IDB_OSD_VOLUME, 17}, {4, 100, IDB_OSD_VOLUME, 20}, {5, 0, IDB_OSD_VOLUME_ALT, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.value));
        COsdCanvas canvas;
        DrawType(c.type, c.value, canvas);
        Pixels expected = Compose(c.picture, {{c.sprite, {0, 10, 271, 221}}});
        EXPECT_EQ(0, Mismatches(canvas, expected, {0, 0, 271, 221}));
        // The dial really changes the picture.
        Pixels plain = Decode(c.picture);
        int lit = 0;
        for (int y = 0; y < 221; ++y)
            for (int x = 0; x < 271; ++x)
                lit += !Near(canvas.Pixel(x, y), plain.At(x, y), 8);
        EXPECT_GT(lit, 100);
    }
}

TEST_F(OsdDrawTest, ResolutionValueShowsItsDigitsAndBar)
{
    Pixels x = Decode(IDB_OSD_DPI_X), one = Decode(IDB_OSD_DIGIT_1), six = Decode(IDB_OSD_DIGIT_6),
           zero = Decode(IDB_OSD_DIGIT_0), eight = Decode(IDB_OSD_DIGIT_8), nine = Decode(IDB_OSD_DIGIT_9);
    {
        SCOPED_TRACE("X axis 1600");
        COsdCanvas canvas;
        DrawType(OSD_DPI_X, 1600, canvas);
        // The value field is opaque in the sprites: "1", "6" and "00" replace the picture there.
        EXPECT_EQ(0, Mismatches(canvas, one, {260, 77, 28, 39}));
        EXPECT_EQ(0, Mismatches(canvas, six, {288, 77, 28, 39}));
        EXPECT_EQ(0, Mismatches(canvas, zero, {316, 77, 81, 39}));
        // The bar is lit over its first 128 pixels only, and the rest of the picture is untouched.
        Pixels lit = Compose(IDB_OSD_DPI_X, {{0, {99, 112, 128, 100}}});
        EXPECT_EQ(0, Mismatches(canvas, lit, {0, 112, 533, 100}));
        EXPECT_EQ(0, Mismatches(canvas, x, {0, 0, 533, 77}));
        EXPECT_EQ(0, Mismatches(canvas, x, {0, 77, 260, 35}));
        EXPECT_EQ(
            0, Mismatches(canvas, Compose(IDB_OSD_DPI_X, OsdOverlaysFor(OsdDrawing::Digits, 1600)), {0, 0, 533, 226}));
    }
    {
        SCOPED_TRACE("Y axis 800");
        COsdCanvas canvas;
        DrawType(OSD_DPI_Y, 800, canvas);
        Pixels y = Decode(IDB_OSD_DPI_Y);
        EXPECT_EQ(0, Mismatches(canvas, y, {260, 77, 28, 39}));
        EXPECT_EQ(0, Mismatches(canvas, eight, {288, 77, 28, 39}));
        EXPECT_EQ(0, Mismatches(canvas, zero, {316, 77, 81, 39}));
        EXPECT_EQ(0, Mismatches(canvas, Compose(IDB_OSD_DPI_Y, {{0, {99, 112, 64, 100}}}), {0, 112, 533, 100}));
    }
    {
        SCOPED_TRACE("X axis 20000 shown as 9999");
        COsdCanvas canvas;
        DrawType(OSD_DPI_X, 20000, canvas);
        EXPECT_EQ(0, Mismatches(canvas, nine, {260, 77, 56, 39}));
        EXPECT_EQ(0, Mismatches(canvas, zero, {316, 77, 81, 39}));
        EXPECT_EQ(
            0, Mismatches(canvas, Compose(IDB_OSD_DPI_X, OsdOverlaysFor(OsdDrawing::Digits, 9999)), {0, 0, 533, 226}));
    }
}

}  // namespace
