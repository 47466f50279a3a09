// The OSD popup's pure tables and geometry: type to picture, dial sprite, digit overlays, clipping, placement.
#include "osd/OsdLayout.h"
#include "osd/resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OsdLayoutTest, PictureTypesPickTheirPictureAndDrawing)
{
    struct Case
    {
        WPARAM type;
        UINT picture;
        OsdDrawing drawing;
    };
    const Case cases[] = {
        {1, IDB_OSD_PLAY_PAUSE, OsdDrawing::Plain},     {2, IDB_OSD_NEXT_TRACK, OsdDrawing::Plain},
        {3, IDB_OSD_PREVIOUS_TRACK, OsdDrawing::Plain}, {4, IDB_OSD_VOLUME, OsdDrawing::Dial},
        {5, IDB_OSD_VOLUME_ALT, OsdDrawing::Dial},      {6, IDB_OSD_MUTE, OsdDrawing::Plain},
        {7, IDB_OSD_UNMUTE, OsdDrawing::Plain},         {9, IDB_OSD_DPI_SETTING, OsdDrawing::Plain},
        {10, IDB_OSD_PROFILE_1, OsdDrawing::Plain},     {15, IDB_OSD_PROFILE_6, OsdDrawing::Plain},
        {22, IDB_OSD_DPI_STAGE_1, OsdDrawing::Plain},   {27, IDB_OSD_DPI_STAGE_6, OsdDrawing::Plain},
        {28, IDB_OSD_DPI_X, OsdDrawing::Digits},        {29, IDB_OSD_DPI_Y, OsdDrawing::Digits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const OsdPictureRow* row = FindOsdPicture(c.type);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.picture, row->picture);
        EXPECT_EQ(c.drawing, row->drawing);
    }
    for (UINT type = 10; type <= 15; ++type)
        EXPECT_EQ(IDB_OSD_PROFILE_1 + (type - 10), FindOsdPicture(type)->picture);
    for (UINT type = 22; type <= 27; ++type)
        EXPECT_EQ(IDB_OSD_DPI_STAGE_1 + (type - 22), FindOsdPicture(type)->picture);
}

TEST(OsdLayoutTest, TypesWithoutPictureFindNothing)
{
    const WPARAM none[] = {0, 8, 16, 17, 18, 19, 20, 21, 30, 31, 0xFFFFFFFF, static_cast<WPARAM>(0x100000001ULL)};
    for (WPARAM type : none) {
        SCOPED_TRACE("type " + std::to_string(type));
        EXPECT_EQ(nullptr, FindOsdPicture(type));
    }
}

TEST(OsdLayoutTest, DialSpriteFollowsValueInStepsOfFiveAndStopsAtTheLastDial)
{
    struct Case
    {
        UINT value;
        size_t sprite;
    };
    const Case cases[] = {{0, 10},  {4, 10},  {5, 11},   {9, 11},         {37, 17},
                          {49, 19}, {50, 20}, {100, 20}, {0xFFFFFFFF, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        EXPECT_EQ(c.sprite, OsdDialSprite(c.value));
        std::vector<OsdOverlay> overlays = OsdOverlaysFor(OsdDrawing::Dial, c.value);
        ASSERT_EQ(1u, overlays.size());
        EXPECT_EQ(c.sprite, overlays[0].sprite);
        EXPECT_EQ((OsdRect{0, 10, 271, 221}), overlays[0].rect);
    }
    EXPECT_EQ(IDB_OSD_DIAL_07, kOsdSpritePictures[OsdDialSprite(37)]);
    EXPECT_EQ(IDB_OSD_DIAL_10, kOsdSpritePictures[OsdDialSprite(100)]);
}

TEST(OsdLayoutTest, DigitOverlaysShowThousandsHundredsZerosAndBar)
{
    const OsdRect thousands = {260, 77, 81, 39}, hundreds = {288, 77, 38, 39}, zeros = {316, 77, 81, 39};
    auto bar = [](int width) { return OsdRect{99, 112, width, 100}; };
    struct Case
    {
        UINT value;
        std::vector<OsdOverlay> expected;
    };
    const Case cases[] = {
        {0, {{0, bar(0)}}},
        {99, {{0, bar(0)}}},
        {100, {{1, hundreds}, {0, zeros}, {0, bar(8)}}},
        {800, {{8, hundreds}, {0, zeros}, {0, bar(64)}}},
        {1000, {{1, thousands}, {0, hundreds}, {0, zeros}, {0, bar(80)}}},
        {1600, {{1, thousands}, {6, hundreds}, {0, zeros}, {0, bar(128)}}},
        {9999, {{9, thousands}, {9, hundreds}, {0, zeros}, {0, bar(792)}}},
        // Past four digits the value is shown as the largest one the sprites can show.
        {10000, {{9, thousands}, {9, hundreds}, {0, zeros}, {0, bar(792)}}},
        {0xFFFFFFFF, {{9, thousands}, {9, hundreds}, {0, zeros}, {0, bar(792)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        std::vector<OsdOverlay> overlays = OsdOverlaysFor(OsdDrawing::Digits, c.value);
        ASSERT_EQ(c.expected.size(), overlays.size());
        for (size_t i = 0; i < overlays.size(); ++i) {
            SCOPED_TRACE("overlay " + std::to_string(i));
            EXPECT_EQ(c.expected[i].sprite, overlays[i].sprite);
            EXPECT_EQ(c.expected[i].rect, overlays[i].rect);
        }
    }
}

TEST(OsdLayoutTest, DigitOverlaysOnlyEverPickDigitSprites)
{
    for (UINT value = 0; value < 70000; value += 37) {
        for (const OsdOverlay& overlay : OsdOverlaysFor(OsdDrawing::Digits, value))
            ASSERT_LT(overlay.sprite, 10u) << "value " << value;
    }
    EXPECT_TRUE(OsdOverlaysFor(OsdDrawing::Plain, 1600).empty());
}

TEST(OsdLayoutTest, RectanglesAreClippedToThePicture)
{
    struct Case
    {
        const char* name;
        OsdRect rect;
        int width, height;
        OsdRect expected;
    };
    const Case cases[] = {
        {"inside", {260, 77, 81, 39}, 533, 226, {260, 77, 81, 39}},
        {"dial below the edge", {0, 10, 271, 221}, 271, 221, {0, 10, 271, 211}},
        {"long bar", {99, 112, 792, 100}, 533, 226, {99, 112, 434, 100}},
        {"empty bar", {99, 112, 0, 100}, 533, 226, {99, 112, 0, 100}},
        {"outside", {600, 0, 10, 10}, 533, 226, {600, 0, 0, 10}},
        {"left of the picture", {-5, -5, 10, 10}, 533, 226, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsdRect clipped = ClipToPicture(c.rect, c.width, c.height);
        EXPECT_EQ(c.expected.width, clipped.width);
        EXPECT_EQ(c.expected.height, clipped.height);
        if (clipped.width && clipped.height) {
            EXPECT_EQ(c.expected.x, clipped.x);
            EXPECT_EQ(c.expected.y, clipped.y);
        }
    }
}

TEST(OsdLayoutTest, PopupStandsAFifteenthInFromTheLowerRightCorner)
{
    struct Case
    {
        int screenWidth, screenHeight, width, height;
        LONG x, y;
    };
    const Case cases[] = {
        {1920, 1080, 128, 128, 1664, 880},
        {1600, 1200, 533, 226, 961, 894},
        {1600, 1200, 271, 221, 1223, 899},
        {1024, 768, 128, 128, 828, 589},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        POINT p = OsdPopupPosition(c.screenWidth, c.screenHeight, c.width, c.height);
        EXPECT_EQ(c.x, p.x);
        EXPECT_EQ(c.y, p.y);
    }
}

}  // namespace
