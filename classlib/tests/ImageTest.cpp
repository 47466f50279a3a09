// CImage on picture files: pixel-exact decoding of BMP and PNG (with alpha) and the failures that keep the image.
#include "classlib/Image.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 2 x 2 RGBA picture: red, green / blue, white fully transparent.
const char kPng[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00\x00"
    "\x00\x72\xB6\x0D\x24\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\xF0\x1F\x0C\x81\x34\x08\x30\x00\x00"
    "\x48\xC9\x08\xF8\x71\xC5\x31\xE0\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

// A 2 x 2 24-bit BMP, bottom-up: the same colours without alpha, white opaque.
std::string MakeBmp()
{
    const unsigned char pixels[] = {
        0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,  // bottom row: blue, white, padding
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00,  // top row: red, green, padding
    };
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + sizeof(pixels);
    info.biSize = sizeof(info);
    info.biWidth = 2;
    info.biHeight = 2;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(reinterpret_cast<const char*>(pixels), sizeof(pixels));
    return bytes;
}

COLORREF PixelOf(const CImage& image, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, static_cast<HBITMAP>(image));
    COLORREF colour = ::GetPixel(dc, x, y);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    return colour;
}

TEST(ImageTest, DecodesBmpAndPngPixelForPixel)
{
    std::wstring folder = wintest::MakeTempFolder(L"img");
    ASSERT_TRUE(wintest::WriteFileBytes(folder + L"p.bmp", MakeBmp()));
    ASSERT_TRUE(wintest::WriteFileBytes(folder + L"p.png", std::string(kPng, sizeof(kPng) - 1)));
    struct Case
    {
        const char* name;
        const wchar_t* file;
        int bitsPerPixel;
    } cases[] = {{"BMP", L"p.bmp", 24}, {"PNG with alpha", L"p.png", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        ASSERT_EQ(image.Load((folder + c.file).c_str()), S_OK);
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(image.GetBPP(), c.bitsPerPixel);
        EXPECT_EQ(PixelOf(image, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(PixelOf(image, 1, 0), RGB(0, 255, 0));
        EXPECT_EQ(PixelOf(image, 0, 1), RGB(0, 0, 255));
        EXPECT_EQ(PixelOf(image, 1, 1), RGB(255, 255, 255));
    }
    wintest::RemoveTree(folder);
}

TEST(ImageTest, FailedLoadKeepsThePicture)
{
    std::wstring folder = wintest::MakeTempFolder(L"img");
    ASSERT_TRUE(wintest::WriteFileBytes(folder + L"good.bmp", MakeBmp()));
    ASSERT_TRUE(wintest::WriteFileBytes(folder + L"broken.png", std::string(kPng, 20)));
    CImage image;
    EXPECT_NE(image.Load((folder + L"absent.bmp").c_str()), S_OK);
    EXPECT_TRUE(image.IsNull());
    ASSERT_EQ(image.Load((folder + L"good.bmp").c_str()), S_OK);
    HBITMAP kept = image;
    EXPECT_NE(image.Load((folder + L"broken.png").c_str()), S_OK);
    EXPECT_EQ(static_cast<HBITMAP>(image), kept);
    HBITMAP detached = image.Detach();
    EXPECT_TRUE(image.IsNull());
    ::DeleteObject(detached);
    wintest::RemoveTree(folder);
}

// A DLL's CImage started GDI+ once per load and never shut it down: one more start per device switch.
TEST(ImageTest, ADllDecodesOnlyUnderTheGdiplusItRunsItself)
{
    std::wstring folder = wintest::MakeTempFolder(L"img");
    ASSERT_TRUE(wintest::WriteFileBytes(folder + L"p.bmp", MakeBmp()));
    const std::wstring picture = folder + L"p.bmp";
    HMODULE dll = ::LoadLibraryW(L"classlib_testdll.dll");
    ASSERT_NE(dll, nullptr);
    auto entry = [dll](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(dll, name)); };
    auto start = reinterpret_cast<BOOL (*)()>(entry("TestDll_StartGdiplus"));
    auto stop = reinterpret_cast<void (*)()>(entry("TestDll_StopGdiplus"));
    auto load = reinterpret_cast<HRESULT (*)(LPCWSTR)>(entry("TestDll_LoadImage"));
    ASSERT_TRUE(start && stop && load);
    EXPECT_NE(load(picture.c_str()), S_OK);  // no GDI+ of the library's own yet
    ASSERT_TRUE(start());
    EXPECT_EQ(load(picture.c_str()), S_OK);
    stop();
    EXPECT_NE(load(picture.c_str()), S_OK);
    ::FreeLibrary(dll);
    wintest::RemoveTree(folder);
}

}  // namespace
