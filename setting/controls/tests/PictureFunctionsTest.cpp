// Picture functions: regions from masks, picture loading that keeps the old picture on failure, area copies,
// and the region window's BMP shape.
#include "setting/controls/PictureFunctions.h"
#include "setting/controls/RgnWnd.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "tools/wintest/RecordingParent.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

struct RegionCase
{
    const char* name;
    int width, height;
    std::function<COLORREF(int, int)> colour;
    int area;  // pixels inside the region
};

TEST(BitmapToRegion, KeepsExactlyTheNonWhitePixels)
{
    const RegionCase cases[] = {
        {"all white gives no region", 20, 10, [](int, int) { return kWhite; }, 0},
        {"no white gives one run per row", 20, 10, [](int, int) { return RGB(10, 20, 30); }, 200},
        {"near-white is opaque", 8, 4, [](int x, int) { return x % 2 ? RGB(254, 255, 255) : kWhite; }, 16},
        {"a run reaching the row's end keeps its last pixel", 9, 3, [](int x, int) { return x >= 5 ? 0 : kWhite; }, 12},
        // 100 x 60 with every other pixel opaque: 3000 runs, over one batch of 2000.
        {"more than 2000 runs", 100, 60, [](int x, int) { return x % 2 ? kWhite : RGB(200, 0, 0); }, 3000},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = ctltest::MakeBitmap(c.width, c.height, c.colour);
        HRGN region = BitmapToRegion(bitmap);
        if (c.area == 0) {
            EXPECT_TRUE(region == nullptr || ctltest::RegionArea(region, c.width, c.height) == 0);
        } else {
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(ctltest::RegionArea(region, c.width, c.height), c.area);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if ((c.colour(x, y) == kWhite) == (PtInRegion(region, x, y) != FALSE))
                        ADD_FAILURE() << "pixel " << x << "," << y;
        }
        if (region)
            DeleteObject(region);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(BitmapToRegion(nullptr), nullptr);
}

class PictureFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = wintest::MakeTempFolder(L"pic"); }
    void TearDown() override { wintest::RemoveTree(m_folder); }
    std::wstring m_folder;
};

TEST_F(PictureFileTest, LoadKeepsThePreviousPictureWhenTheFileFails)
{
    std::wstring good = m_folder + L"good.bmp", bad = m_folder + L"bad.bmp";
    ASSERT_TRUE(wintest::WriteFileBytes(good, ctltest::MakeBmpBytes(7, 5, [](int, int) { return RGB(1, 2, 3); })));
    ASSERT_TRUE(wintest::WriteFileBytes(bad, "BM not a picture at all"));
    CBitmap bitmap;
    CSize size(-1, -1);
    LoadPictureFile(good.c_str(), bitmap, size);
    ASSERT_NE(bitmap.GetSafeHandle(), nullptr);
    EXPECT_EQ(size, CSize(7, 5));
    HGDIOBJ first = bitmap.GetSafeHandle();
    for (const std::wstring& path : {m_folder + L"missing.bmp", bad}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        CSize untouched(-1, -1);
        LoadPictureFile(path.c_str(), bitmap, untouched);
        EXPECT_EQ(bitmap.GetSafeHandle(), first);
        EXPECT_EQ(untouched, CSize(-1, -1));
    }
    // The bitmap is our copy: it stays valid and readable after the picture object is gone.
    BITMAP info = {};
    EXPECT_TRUE(GetObjectW(bitmap, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 7);
}

TEST(CopyBitmapArea, CutsTheAreaAndLeavesTheTargetForAnEmptySource)
{
    CBitmap source;
    source.Attach(
        ctltest::MakeBitmap(10, 10, [](int x, int y) { return x >= 4 && y >= 2 ? RGB(0, 200, 0) : RGB(200, 0, 0); }));
    HDC screen = GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    CBitmap target;
    CopyBitmapArea(target, dc, source, 4, 2, 8, 5);
    BITMAP info = {};
    ASSERT_TRUE(target.GetSafeHandle());
    target.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, target);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 200, 0));
    SelectObject(memory, old);
    DeleteDC(memory);

    CBitmap empty;
    HGDIOBJ kept = target.GetSafeHandle();
    CopyBitmapArea(target, dc, empty, 0, 0, 2, 2);
    EXPECT_EQ(target.GetSafeHandle(), kept);
    ReleaseDC(nullptr, screen);
}

TEST(Create32BitBitmap, ReplacesTheObjectsPicture)
{
    CBitmap bitmap;
    HBITMAP made = Create32BitBitmap(6, 4, &bitmap);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(bitmap.GetSafeHandle(), made);
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectW(made, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
    EXPECT_EQ(dib.dsBmih.biBitCount, 32);
    EXPECT_EQ(dib.dsBmih.biHeight, 4);  // bottom-up
}

// Region BMPs were trusted for everything but type and size; a wrong depth or a short file must not be read.
TEST(RegionFromBmpBytes, RefusesWhatIsNotA24BitBottomUpBmpWithAllItsRows)
{
    const COLORREF cut = RGB(255, 0, 200);
    std::string good = ctltest::MakeBmpBytes(6, 4, [cut](int x, int) {
        return x == 5 ? RGB(9, 9, 9) : x < 2 ? RGB(1, 1, 1) : cut;
    });
    SIZE size = {};
    HRGN region = RegionFromBmpBytes(good, &size);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(size.cx, 6);
    EXPECT_EQ(ctltest::RegionArea(region, 6, 4), 12);  // columns 0, 1 and the last column
    EXPECT_TRUE(PtInRegion(region, 5, 3));
    DeleteObject(region);

    auto patched = [&](size_t offset, const void* value, size_t length) {
        std::string bytes = good;
        memcpy(&bytes[offset], value, length);
        return bytes;
    };
    const WORD bits32 = 32;
    const LONG negative = -4;
    const struct
    {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"not BM", patched(0, "XX", 2)},
        {"32 bits", patched(14 + 14, &bits32, 2)},
        {"top-down", patched(14 + 8, &negative, 4)},
        {"rows beyond the file", good.substr(0, good.size() - 3)},
        {"header only", good.substr(0, 20)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegionFromBmpBytes(c.bytes), nullptr);
    }
}

TEST(RgnButton, CreatesTwiceWithTheOneClassAndShapesFromItsBmp)
{
    wintest::WaitFor([] { return true; }, 0);
    std::wstring folder = wintest::MakeTempFolder(L"rgn");
    std::wstring mask = folder + L"shape.bmp";
    ASSERT_TRUE(wintest::WriteFileBytes(
        mask, ctltest::MakeBmpBytes(30, 20, [](int x, int) { return x < 10 ? RGB(0, 0, 0) : RGB(255, 0, 200); })));
    ctltest::HostWindow host;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CRgnButton button;
        button.m_strNormal = mask.c_str();
        ASSERT_TRUE(button.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 50),
                                  CWnd::FromHandle(host.Handle()), 1));
        WCHAR className[32] = {};
        GetClassNameW(button.m_hWnd, className, 32);
        EXPECT_STREQ(className, L"Rgn Button");
        RECT window = {};
        button.GetWindowRect(&window);
        EXPECT_EQ(window.right - window.left, 30);
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(button.m_hWnd, shape), ERROR);
        EXPECT_EQ(ctltest::RegionArea(shape, 30, 20), 200);
        DeleteObject(shape);
        button.DestroyWindow();
    }
    UnregisterRgnButtonClass();
    wintest::RemoveTree(folder);
}

TEST(RgnButton, AClickInsideTheShapeCommandsAndTogglesOutsideDoesNot)
{
    std::wstring folder = wintest::MakeTempFolder(L"rgn");
    std::wstring mask = folder + L"shape.bmp";
    ASSERT_TRUE(wintest::WriteFileBytes(
        mask, ctltest::MakeBmpBytes(30, 20, [](int x, int) { return x < 10 ? RGB(0, 0, 0) : RGB(255, 0, 200); })));
    wintest::CRecordingParent parent;
    CRgnButton button;
    button.m_strNormal = mask.c_str();
    button.m_toggle = 1;
    ASSERT_TRUE(button.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &parent, 9));
    const struct
    {
        int x;
        int commands;
        int on;
    } clicks[] = {{5, 1, 1}, {25, 0, 1}, {2, 1, 0}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.x);
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 5));
        EXPECT_EQ(button.m_state, c.x < 10 ? 2 : 0);
        button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, 5));
        EXPECT_EQ(static_cast<int>(parent.TakeOf(WM_COMMAND).size()), c.commands);
        EXPECT_EQ(button.m_on, c.on);
        EXPECT_EQ(button.m_state, 0);
    }
    button.DestroyWindow();
    UnregisterRgnButtonClass();
    wintest::RemoveTree(folder);
}

}  // namespace
