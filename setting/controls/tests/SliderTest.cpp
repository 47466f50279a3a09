// The level and marker sliders: their geometry as tables (with the empty range, zero travel and zero width),
// and the slider windows under mouse messages against the parent's log.
#include "public/ProgramMessages.h"
#include "setting/controls/DMarker.h"
#include "setting/controls/PngHSliderBar.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/RecordingParent.h"
#include "tools/wintest/WinTest.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// An equaliser band: 200 pixels high, a 20 x 20 thumb, 0..40; travel 181.
constexpr LevelSliderMetrics kBand = {30, 200, 20, 20, 0, 40};

LevelSliderMetrics With(int height, int thumbHeight, int minimum, int maximum)
{
    return LevelSliderMetrics{30, height, 20, thumbHeight, minimum, maximum};
}

TEST(SliderGeometry, LevelSliderThumbFillAndValue)
{
    struct Case
    {
        const char* name;
        LevelSliderMetrics slider;
        int position;
        int thumbY;  // vertical thumb place
        int fill;    // in a client area 30 wide
    };
    const Case places[] = {
        {"minimum at the top", kBand, 0, 0, 10},
        {"maximum at the travel", kBand, 40, 181, 20},
        {"middle truncates", kBand, 20, 90, 15},
        {"above the range drawn at the maximum", kBand, 50, 181, 20},
        {"below the range drawn at the minimum", kBand, -5, 0, 10},
        {"empty range", With(200, 20, 7, 7), 7, 0, 10},
        {"zero travel", With(19, 20, 0, 40), 40, 0, 20},
        {"thumb taller than the slider", With(10, 20, 0, 40), 40, 0, 20},
    };
    for (const Case& c : places) {
        SCOPED_TRACE(c.name);
        const POINT place = LevelSliderThumbPlace(c.slider, c.position, true);
        EXPECT_EQ(place.x, 0);
        EXPECT_EQ(place.y, c.thumbY);
        EXPECT_EQ(LevelSliderFillWidth(c.slider, c.position, 30), c.fill);
    }
    // Without the vertical flag the offset goes across, at the slider's width less the thumb's.
    const POINT across = LevelSliderThumbPlace(kBand, 40, false);
    EXPECT_EQ(across.x, 181);
    EXPECT_EQ(across.y, 10);
    // A client narrower than the thumb keeps the fill inside it.
    EXPECT_EQ(LevelSliderFillWidth(kBand, 0, 8), 8);
    EXPECT_EQ(LevelSliderFillWidth(kBand, 40, 8), 0);

    struct Point
    {
        const char* name;
        LevelSliderMetrics slider;
        int y, value;
    };
    const Point points[] = {
        {"above the slider", kBand, -30, 0},
        {"first half thumb gives the minimum", kBand, 19, 0},
        {"first step rounds", kBand, 20, 2},
        {"middle", kBand, 100, 20},
        {"just below half a step", kBand, 102, 20},
        {"half a step rounds up", kBand, 103, 21},
        {"last row of the travel", kBand, 190, 40},
        {"past the travel gives the maximum", kBand, 191, 40},
        {"far below", kBand, 5000, 40},
        {"a level slider", With(200, 20, 0, 100), 100, 50},
        {"empty range gives the minimum", With(200, 20, 7, 7), 100, 7},
        {"zero travel gives the minimum", With(20, 20, 0, 40), 15, 0},
        {"thumb taller than the slider", With(10, 20, 0, 40), 15, 0},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(LevelSliderValueAt(p.slider, p.y, 0.5f), p.value);
    }
}

TEST(SliderGeometry, MarkerFillThumbAndValues)
{
    const MarkerMetrics colour = {510, 0, 255}, speed = {90, 1, 10};
    struct Case
    {
        const char* name;
        MarkerMetrics marker;
        int x;
        int drag, release;
    };
    const Case cases[] = {
        {"left of the marker counts as its edge", colour, -20, 0, 0},
        {"half a step before the right end", colour, 509, 254, 255},
        {"on a step the release keeps it", colour, 508, 254, 254},
        {"past the right end", colour, 600, 255, 255},
        {"the release rounds only the last step", colour, 257, 128, 128},
        {"speed in the middle", speed, 45, 5, 5},
        {"speed rounds up at its last step", speed, 85, 9, 10},
        {"zero width gives the minimum", MarkerMetrics{0, 1, 10}, 40, 1, 1},
        {"empty range gives the minimum", MarkerMetrics{90, 5, 5}, 40, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkerDragValue(c.marker, c.x), c.drag);
        EXPECT_EQ(MarkerReleaseValue(c.marker, c.x), c.release);
    }

    struct Place
    {
        const char* name;
        MarkerMetrics marker;
        int position, railWidth;
        int fill, thumbLeft;  // half width 3
    };
    const Place places[] = {
        {"minimum: thumb held at the left end", colour, 0, 510, 0, 0},
        {"maximum: thumb held at the right end", colour, 255, 510, 510, 504},
        {"middle", colour, 128, 510, 256, 253},
        {"position above a range the owner narrowed", MarkerMetrics{510, 0, 100}, 255, 510, 510, 504},
        {"no rail yet", colour, 255, 0, 510, 0},
        {"zero width", MarkerMetrics{0, 0, 255}, 128, 0, 0, 0},
        {"empty range", MarkerMetrics{510, 9, 9}, 9, 510, 0, 0},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(MarkerFillWidth(p.marker, p.position), p.fill);
        EXPECT_EQ(MarkerThumbLeft(p.marker, p.position, 3, p.railWidth), p.thumbLeft);
    }
}

constexpr COLORREF kRail = RGB(40, 40, 40), kFill = RGB(0, 160, 0), kThumb = RGB(220, 0, 0), kHover = RGB(0, 0, 220);

// A solid picture file written with GDI+ in the given format ("image/png", "image/jpeg").
bool WritePicture(const std::wstring& path, LPCWSTR mimeType, int width, int height, COLORREF colour)
{
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, mimeType) == 0) {
            Gdiplus::Bitmap picture(width, height, PixelFormat32bppARGB);
            Gdiplus::Graphics(&picture).Clear(
                Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            return picture.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
        }
    return false;
}

// Near enough for a JPEG's solid colour.
bool Near(COLORREF got, COLORREF want)
{
    return abs(GetRValue(got) - GetRValue(want)) < 40 && abs(GetGValue(got) - GetGValue(want)) < 40
        && abs(GetBValue(got) - GetBValue(want)) < 40;
}

// Rail pictures the size of the parent, a 20 x 20 thumb and its hover form as PNG files, and a parent
// that logs the sliders' posts.
class SliderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = wintest::MakeTempFolder(L"sld");
        ASSERT_TRUE(WritePicture(Thumb(), L"image/png", 20, 20, kThumb));
        ASSERT_TRUE(WritePicture(Hover(), L"image/png", 20, 20, kHover));
        m_rail.Attach(ctltest::MakeBitmap(600, 300, [](int, int) { return kRail; }));
        m_fill.Attach(ctltest::MakeBitmap(600, 300, [](int, int) { return kFill; }));
    }
    void TearDown() override { wintest::RemoveTree(m_folder); }
    std::wstring Thumb() const { return m_folder + L"thumb.png"; }
    std::wstring Hover() const { return m_folder + L"hover.png"; }

    // A band slider of 30 x 200 at (50, 20), as the page makes it.
    void MakeBand(CPngHSliderBar& slider, CWnd* parent)
    {
        ASSERT_TRUE(slider.Create(CRect(50, 20, 80, 220), parent, 11003));
        slider.SetBitmaps(m_rail, m_fill, 50, 20, 80, 220);
        slider.SetPngImages(Thumb().c_str(), Hover().c_str(), Hover().c_str(), 1);
        slider.SetRangeMax(40);
    }
    // A colour marker 510 wide at (10, 240).
    void MakeMarker(CDMarker& marker, CWnd* parent)
    {
        ASSERT_TRUE(marker.Create(CRect(10, 240, 520, 260), parent, 10008));
        marker.SetBitmaps(10, 240, 520, 260, m_rail, m_fill);
        marker.m_rangeMin = 0;
        marker.m_rangeMax = 255;
    }
    // The (value, id) pairs of the slider posts logged since the last call.
    std::vector<std::pair<int, int>> Posts()
    {
        std::vector<std::pair<int, int>> posts;
        for (const wintest::Received& r : m_parent.TakeOf(WM_USER_SLIDER_MOVED))
            posts.emplace_back(static_cast<int>(r.wParam), static_cast<int>(r.lParam));
        return posts;
    }

    std::wstring m_folder;
    CBitmap m_rail, m_fill;
    wintest::CRecordingParent m_parent{600, 300};
};

using Posted = std::vector<std::pair<int, int>>;

LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// The level slider reports and waits for its owner: a move without a press posts nothing, a drag posts
// each value that differs from the position the owner set, and the release posts even an unchanged value.
TEST_F(SliderWindowTest, LevelSliderPostsDragChangesAndEveryRelease)
{
    CPngHSliderBar slider;
    MakeBand(slider, &m_parent);
    Posts();
    const struct
    {
        const char* name;
        UINT message;
        int y;
        Posted posts;
        int ownerSets;  // the position the owner stores afterwards, -1 none
    } steps[] = {
        {"a move without a press", WM_MOUSEMOVE, 100, {}, -1},
        {"the press", WM_LBUTTONDOWN, 10, {}, -1},
        {"a drag to the middle", WM_MOUSEMOVE, 100, {{20, 11003}}, 20},
        {"the same value again", WM_MOUSEMOVE, 102, {}, -1},
        {"the next value", WM_MOUSEMOVE, 103, {{21, 11003}}, -1},
        {"still unlike the position the owner kept", WM_MOUSEMOVE, 103, {{21, 11003}}, -1},
        {"far below the slider", WM_MOUSEMOVE, 5000, {{40, 11003}}, 40},
        {"the release at the position", WM_LBUTTONUP, 5000, {{40, 11003}}, -1},
        {"a move after the release", WM_MOUSEMOVE, 50, {}, -1},
        {"a click without movement", WM_LBUTTONDOWN, 50, {}, -1},
        {"its release", WM_LBUTTONUP, 50, {{9, 11003}}, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int position = slider.GetPos();
        const WPARAM keys = step.message == WM_MOUSEMOVE && slider.IsDragging() ? MK_LBUTTON : 0;
        slider.SendMessage(step.message, step.message == WM_LBUTTONDOWN ? MK_LBUTTON : keys, At(10, step.y));
        EXPECT_EQ(Posts(), step.posts);
        EXPECT_EQ(slider.GetPos(), position);  // it never moves itself
        if (step.ownerSets >= 0)
            slider.SetPos(step.ownerSets);
        if (step.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(GetCapture(), slider.m_hWnd);
        }
        if (step.message == WM_LBUTTONUP) {
            EXPECT_FALSE(slider.IsDragging());
            EXPECT_NE(GetCapture(), slider.m_hWnd);
        }
    }
    slider.DestroyWindow();
}

TEST_F(SliderWindowTest, LevelSliderRangeAndAnyPosition)
{
    CPngHSliderBar slider;
    MakeBand(slider, &m_parent);
    slider.SetPos(30);
    slider.SetRangeMax(25);
    EXPECT_EQ(slider.GetPos(), 25);
    slider.SetPos(-7);  // kept as given, drawn at the top
    EXPECT_EQ(slider.GetPos(), -7);
    slider.SetRangeMax(40);
    EXPECT_EQ(slider.GetPos(), 0);
    // An empty range reports its minimum instead of dividing by zero.
    slider.SetRangeMax(0);
    Posts();
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 100));
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 150));
    slider.SendMessage(WM_LBUTTONUP, 0, At(10, 150));
    EXPECT_EQ(Posts(), Posted({{0, 11003}}));
    slider.DestroyWindow();
}

// The marker takes the value as its position: a drag truncates, only the release rounds the last step up.
TEST_F(SliderWindowTest, MarkerMovesItselfAndRoundsOnlyAtTheRelease)
{
    CDMarker marker;
    MakeMarker(marker, &m_parent);
    Posts();
    const struct
    {
        const char* name;
        UINT message;
        int x;
        Posted posts;
        int position;
    } steps[] = {
        {"a move without a press", WM_MOUSEMOVE, 300, {}, 0},
        {"the press", WM_LBUTTONDOWN, 100, {}, 0},
        {"a drag", WM_MOUSEMOVE, 200, {{100, 10008}}, 100},
        {"the same value", WM_MOUSEMOVE, 201, {}, 100},
        {"half a step before the right end", WM_MOUSEMOVE, 509, {{254, 10008}}, 254},
        {"released there", WM_LBUTTONUP, 509, {{255, 10008}}, 255},
        {"a move after the release", WM_MOUSEMOVE, 0, {}, 255},
        {"a release without a drag still reports", WM_LBUTTONUP, -40, {{0, 10008}}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        marker.SendMessage(step.message, step.message == WM_LBUTTONUP ? 0 : MK_LBUTTON, At(step.x, 5));
        EXPECT_EQ(Posts(), step.posts);
        EXPECT_EQ(marker.GetPos(), step.position);
    }
    EXPECT_NE(GetCapture(), marker.m_hWnd);
    marker.SetPos(300);
    EXPECT_EQ(marker.GetPos(), 0);
    marker.SetPos(77);
    EXPECT_EQ(marker.GetPos(), 77);
    marker.DestroyWindow();
}

TEST_F(SliderWindowTest, MarkerDragEndsWithoutTheMouseOrItsCaptureOrFocus)
{
    CDMarker marker;
    MakeMarker(marker, &m_parent);
    marker.m_mouseEnabled = FALSE;
    marker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 5));
    EXPECT_FALSE(marker.IsDragging());
    EXPECT_NE(GetCapture(), marker.m_hWnd);
    marker.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(200, 5));
    EXPECT_TRUE(Posts().empty());
    marker.m_mouseEnabled = TRUE;

    // Another window takes the capture mid-drag (the launcher's move loop does): later moves change nothing.
    marker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 5));
    ASSERT_TRUE(marker.IsDragging());
    SetCapture(m_parent.m_hWnd);
    EXPECT_FALSE(marker.IsDragging());
    ReleaseCapture();
    marker.SendMessage(WM_MOUSEMOVE, 0, At(300, 5));
    EXPECT_TRUE(Posts().empty());

    marker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 5));
    marker.SendMessage(WM_KILLFOCUS);
    EXPECT_FALSE(marker.IsDragging());
    ReleaseCapture();
    marker.DestroyWindow();
}

// Painting and hover need a shown window: a hidden one is never active and keeps no pixels.
class SliderPaintTest : public SliderWindowTest
{
protected:
    ctltest::HostWindow m_host{600, 300};
    CWnd* Host() { return CWnd::FromHandle(m_host.Handle()); }
};

// While the cursor is over it the level slider holds the capture to see it leave, and draws the hover thumb
// over the thumb; the thumb and fill follow the position the owner set and stay inside the rail.
TEST_F(SliderPaintTest, LevelSliderDrawsThumbFillAndHover)
{
    CPngHSliderBar slider;
    MakeBand(slider, Host());
    ::SetActiveWindow(m_host.Handle());
    ASSERT_NE(GetActiveWindow(), nullptr);
    EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 10, 5), kThumb);
    EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 5, 100), kFill);  // fill 10 + 0 wide
    EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 12, 100), kRail);

    slider.SendMessage(WM_MOUSEMOVE, 0, At(10, 5));
    EXPECT_EQ(GetCapture(), slider.m_hWnd);
    EXPECT_TRUE(slider.IsThumbHover());
    EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 10, 5), kHover);
    slider.SendMessage(WM_MOUSEMOVE, 0, At(10, 100));
    EXPECT_FALSE(slider.IsThumbHover());
    EXPECT_EQ(GetCapture(), slider.m_hWnd);
    slider.SendMessage(WM_MOUSEMOVE, 0, At(10, 260));  // off the slider, no button: let go
    EXPECT_NE(GetCapture(), slider.m_hWnd);
    EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 10, 5), kThumb);

    for (int position : {40, 90}) {  // the end of the range, and beyond it
        SCOPED_TRACE(position);
        slider.SetPos(position);
        EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 10, 5), kFill);
        EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 10, 190), kThumb);  // the thumb from 181
        EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 19, 100), kFill);   // fill 10 + 10 wide
        EXPECT_EQ(ctltest::ClientPixel(slider.m_hWnd, 25, 100), kRail);
    }
    wintest::CObjectCount count;
    const wintest::ObjectCounts before = count.Live();
    for (int i = 0; i < 3; ++i)
        slider.SetPngImages(Thumb().c_str(), Hover().c_str(), Hover().c_str(), 1);
    slider.DestroyWindow();
    EXPECT_TRUE(wintest::NoGrowth(before, count.Live()));
}

// The marker's thumb comes from the skin folder, the enabled or the disabled picture, and none when the
// file is missing; it is held inside the rail at both ends.
TEST_F(SliderPaintTest, MarkerThumbFromTheSkinFolder)
{
    const std::wstring module = ModuleFolder();
    const std::wstring skins = m_folder + L"skins\\";
    ASSERT_TRUE(CreateDirectoryW(skins.c_str(), nullptr));
    ASSERT_TRUE(WritePicture(skins + L"arrow_down(1).jpg", L"image/jpeg", 7, 20, kThumb));
    ASSERT_TRUE(WritePicture(skins + L"arrow_down.jpg", L"image/jpeg", 7, 20, kHover));
    SetModuleFolder(m_folder.c_str());
    CDMarker marker;
    MakeMarker(marker, Host());
    marker.SetThumb(3, TRUE);
    marker.SetPos(128);  // fill 256 wide, thumb from 253
    EXPECT_TRUE(Near(ctltest::ClientPixel(marker.m_hWnd, 255, 10), kThumb));
    EXPECT_EQ(ctltest::ClientPixel(marker.m_hWnd, 100, 10), kFill);
    EXPECT_EQ(ctltest::ClientPixel(marker.m_hWnd, 400, 10), kRail);
    marker.SetPos(255);
    EXPECT_TRUE(Near(ctltest::ClientPixel(marker.m_hWnd, 507, 10), kThumb));
    marker.SetPos(0);
    EXPECT_TRUE(Near(ctltest::ClientPixel(marker.m_hWnd, 3, 10), kThumb));
    marker.SetThumb(3, FALSE);
    EXPECT_TRUE(Near(ctltest::ClientPixel(marker.m_hWnd, 3, 10), kHover));
    ASSERT_TRUE(DeleteFileW((skins + L"arrow_down(1).jpg").c_str()));
    marker.SetThumb(3, TRUE);
    EXPECT_EQ(ctltest::ClientPixel(marker.m_hWnd, 3, 10), kRail);
    marker.DestroyWindow();
    SetModuleFolder(module.c_str());
}

}  // namespace
