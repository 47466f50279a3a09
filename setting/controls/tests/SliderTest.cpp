// The level and marker sliders: their geometry as tables (with the empty range, zero travel and zero width),
// and the slider windows under mouse messages against the parent's log.
#include "setting/controls/SliderGeometry.h"

#include <gtest/gtest.h>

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

}  // namespace
