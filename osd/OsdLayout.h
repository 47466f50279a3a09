// Pure geometry of the OSD popup: which picture a type shows, which sprites cover it for a value, and where
// the popup stands on the screen. All rectangles are in pixels of the picture.
#pragma once

#include "osd/OsdTables.h"

#include <vector>

// The table row of a picture type, or null when the type shows nothing.
const OsdPictureRow* FindOsdPicture(WPARAM type);

// The largest value the digit drawing shows; larger values are shown as this one, since the digit
// sprites cover four digits and a thousands digit above 9 would pick a sprite that is not a digit.
constexpr UINT kOsdMaxDigitValue = 9999;

struct OsdRect
{
    int x, y, width, height;
    bool operator==(const OsdRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// One overlay: the rectangle of a sprite copied onto the same rectangle of the canvas.
struct OsdOverlay
{
    size_t sprite;
    OsdRect rect;
};

// The dial sprite for a volume value: 0..4 the first dial, then one more segment per 5, 50 and above the last.
size_t OsdDialSprite(UINT value);

// The overlays drawn over the picture, in drawing order (none for plain pictures).
std::vector<OsdOverlay> OsdOverlaysFor(OsdDrawing drawing, UINT value);

// The part of rect inside a picture of width x height (width or height 0 when nothing is left).
OsdRect ClipToPicture(const OsdRect& rect, int width, int height);

// The popup's top-left corner: a fifteenth of the screen in from the lower right corner.
POINT OsdPopupPosition(int screenWidth, int screenHeight, int width, int height);
