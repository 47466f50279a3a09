// Skinned scroll-bar geometry.
#include "setting/controls/SkinScrollGeometry.h"

#include <algorithm>

namespace {

constexpr int kMinimumThumb = 12;

long long Range(const SkinScrollState& s)
{
    return static_cast<long long>(s.nMax) - s.nMin + 1;
}

long long Scrollable(const SkinScrollState& s)
{
    return static_cast<long long>(s.nMax) - s.nMin - static_cast<long long>(s.nPage) + 1;
}

int ThumbLength(const SkinScrollState& s, int inner)
{
    long long range = Range(s);
    if (range <= 0 || inner <= 0)
        return 0;
    long long t = static_cast<long long>(s.nPage) * inner / range;
    t = std::max<long long>(t, kMinimumThumb);
    return static_cast<int>(std::min<long long>(t, inner));
}

}  // namespace

SkinScrollLayout LayOutSkinScroll(const SkinScrollState& s)
{
    SkinScrollLayout layout = {};
    const int inner = std::max(s.length - 2 * s.thickness, 0);
    int t = ThumbLength(s, inner);
    const long long scrollable = Scrollable(s);
    if (inner < kMinimumThumb || scrollable == 0)
        t = 0;
    layout.thumbLength = t;
    layout.freeLength = inner - t;
    layout.arrow = inner == 0 ? s.length / 2 : s.thickness;
    const int p = s.nTrackPos == -1 ? s.nPos : s.nTrackPos;
    if (scrollable > 0) {
        long long clamped = std::min<long long>(std::max(p - s.nMin, 0), scrollable);
        layout.thumbStart = layout.arrow + static_cast<int>(layout.freeLength * clamped / scrollable);
    } else {
        layout.thumbStart = layout.arrow + layout.freeLength / 2;
    }
    return layout;
}

void SkinScrollPartRange(const SkinScrollState& s, int part, int* start, int* end)
{
    SkinScrollLayout l = LayOutSkinScroll(s);
    switch (part) {
    case PART_LINE_UP:
        *start = 0;
        *end = l.arrow;
        break;
    case PART_PAGE_UP:
        *start = l.arrow;
        *end = l.thumbStart;
        break;
    case PART_THUMB:
        *start = l.thumbStart;
        *end = l.thumbStart + l.thumbLength;
        break;
    case PART_PAGE_DOWN:
        *start = l.thumbStart + l.thumbLength;
        *end = s.length - l.arrow;
        break;
    case PART_LINE_DOWN:
        *start = s.length - l.arrow;
        *end = s.length;
        break;
    default:
        *start = *end = 0;
        break;
    }
}

int SkinScrollHitTest(const SkinScrollState& s, int along)
{
    if (along < 0)
        return PART_NONE;
    SkinScrollLayout l = LayOutSkinScroll(s);
    if (along < l.arrow)
        return PART_LINE_UP;
    if (along < l.thumbStart)
        return PART_PAGE_UP;
    if (along < l.thumbStart + l.thumbLength)
        return PART_THUMB;
    if (along < s.length - l.arrow)
        return PART_PAGE_DOWN;
    return PART_LINE_DOWN;
}

RECT SkinScrollCell(int part, int state, bool horizontal, int w, int h)
{
    int column = part == PART_LINE_UP ? 0 : part == PART_LINE_DOWN ? 1 : part == PART_THUMB ? 2 : 3;
    if (horizontal)
        column += 4;
    return RECT{column * w, state * h, column * w + w, state * h + h};
}

int SkinScrollDragPosition(const SkinScrollState& s, int startPosition, int offset)
{
    const int inner = s.length - 2 * s.thickness;
    const int free = inner - ThumbLength(s, std::max(inner, 0));
    const long long scrollable = Scrollable(s);
    long long move = free > 0 ? static_cast<long long>(offset) * scrollable / free : 0;
    long long position = startPosition + move;
    position = std::min<long long>(position, scrollable);
    position = std::max<long long>(position, s.nMin);
    return static_cast<int>(position);
}

SkinScrollFrameLayout LayOutSkinScrollFrame(const RECT& client, bool vertical, bool horizontal, bool leftBar, int w,
                                            int system)
{
    SkinScrollFrameLayout l = {};
    l.client = client;
    l.vertical = vertical;
    l.horizontal = horizontal;
    if (vertical) {
        if (leftBar)
            l.client.left += w - system;
        else
            l.client.right += system - w;
    }
    if (horizontal)
        l.client.bottom += system - w;
    if (vertical) {
        const LONG x = leftBar ? l.client.left - w : l.client.right;
        l.verticalBar = {x, l.client.top, x + w, l.client.bottom};
    }
    if (horizontal)
        l.horizontalBar = {l.client.left, l.client.bottom, l.client.right, l.client.bottom + w};
    l.corner = vertical && horizontal ? (leftBar ? 1 : 2) : 0;
    return l;
}
