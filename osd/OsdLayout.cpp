// Pure geometry of the OSD popup.
#include "osd/OsdLayout.h"

#include <algorithm>

namespace {

// The dial sprites sit over the picture's dial, 10 pixels down.
constexpr OsdRect kDialRect = {0, 10, 271, 221};
// The value field of the resolution pictures and the sprites' digit columns within it.
constexpr OsdRect kThousandsRect = {260, 77, 81, 39};
constexpr OsdRect kHundredsRect = {288, 77, 38, 39};
constexpr OsdRect kZerosRect = {316, 77, 81, 39};
// The bar grows 8 pixels per 100 of the value from its left end.
constexpr int kBarLeft = 99, kBarTop = 112, kBarHeight = 100, kBarStepPixels = 8;
constexpr size_t kZeroDigit = 0;

}  // namespace

const OsdPictureRow* FindOsdPicture(WPARAM type)
{
    for (size_t i = 0; i < kOsdPictureCount; ++i) {
        if (kOsdPictures[i].type == type)
            return &kOsdPictures[i];
    }
    return nullptr;
}

size_t OsdDialSprite(UINT value)
{
    return kOsdFirstDialSprite + std::min<UINT>(value / 5, 10);
}

std::vector<OsdOverlay> OsdOverlaysFor(OsdDrawing drawing, UINT value)
{
    std::vector<OsdOverlay> overlays;
    if (drawing == OsdDrawing::Dial) {
        overlays.push_back({OsdDialSprite(value), kDialRect});
    } else if (drawing == OsdDrawing::Digits) {
        UINT t = std::min(value, kOsdMaxDigitValue);
        UINT hundreds = t / 100;
        if (t >= 1000) {
            overlays.push_back({t / 1000, kThousandsRect});
            hundreds = (t % 1000) / 100;
        }
        if (t >= 100) {
            overlays.push_back({hundreds, kHundredsRect});
            overlays.push_back({kZeroDigit, kZerosRect});
        }
        int barWidth = static_cast<int>(t / 100) * kBarStepPixels;
        overlays.push_back({kZeroDigit, {kBarLeft, kBarTop, barWidth, kBarHeight}});
    }
    return overlays;
}

OsdRect ClipToPicture(const OsdRect& rect, int width, int height)
{
    int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    int right = std::min(rect.x + rect.width, width), bottom = std::min(rect.y + rect.height, height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

POINT OsdPopupPosition(int screenWidth, int screenHeight, int width, int height)
{
    return {screenWidth - screenWidth / 15 - width, screenHeight - screenHeight / 15 - height};
}
