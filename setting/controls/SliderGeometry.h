// The two sliders' geometry as pure functions: the level slider's thumb place, fill and value at a point,
// and the marker slider's fill, thumb and values while dragging and at the release.
#pragma once

#include <windows.h>

// A level slider: the size of its rectangle, its thumb picture and its range.
struct LevelSliderMetrics
{
    int width, height;
    int thumbWidth, thumbHeight;
    int minimum, maximum;
};

// The thumb's top-left corner in the slider's client coordinates. A vertical slider moves the thumb down
// from (0, 0) at the minimum to (0, travel) at the maximum, travel = height - thumb height + 1. A position
// outside the range is drawn at the nearer end; an empty range or no travel puts the thumb at offset 0.
POINT LevelSliderThumbPlace(const LevelSliderMetrics& slider, int position, bool vertical);
// The thumb's rectangle at its place, for hover tests.
RECT LevelSliderThumbRect(const LevelSliderMetrics& slider, int position, bool vertical);
// The width of the fill drawn from the left edge of a client area clientWidth wide, within 0 .. clientWidth.
int LevelSliderFillWidth(const LevelSliderMetrics& slider, int position, int clientWidth);
// The value at y, measured down from the slider's top: the minimum in the first half thumb, the maximum
// past height - thumb height, rounded with roundingAddend in between. An empty range or no travel answers
// the minimum.
int LevelSliderValueAt(const LevelSliderMetrics& slider, int y, float roundingAddend);

// A marker slider: its width and its range.
struct MarkerMetrics
{
    int width;
    int minimum, maximum;
};

// The width of the fill drawn from the left edge, within 0 .. width (0 for an empty range).
int MarkerFillWidth(const MarkerMetrics& marker, int position);
// Where the thumb picture's left edge goes so that its point, halfWidth pixels in, sits at the fill's end,
// held inside a rail railWidth wide (and never left of it).
int MarkerThumbLeft(const MarkerMetrics& marker, int position, int halfWidth, int railWidth);
// The values at x pixels right of the marker's left edge (a point left of it counts as the edge), within the
// range: while dragging the value truncates; at the release the last step rounds up to the maximum from its
// middle on. A zero width or an empty range answers the minimum.
int MarkerDragValue(const MarkerMetrics& marker, int x);
int MarkerReleaseValue(const MarkerMetrics& marker, int x);
