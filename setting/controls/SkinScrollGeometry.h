// The skinned scroll bar's geometry as pure functions: part intervals along the bar, hit-testing, source
// cells of the skin bitmap, the position a thumb drag reaches, and the frame's layout around a control.
#pragma once

#include <windows.h>

// Parts, numbered like the scroll codes.
enum SkinScrollPart
{
    PART_NONE = -1,
    PART_LINE_UP = 0,    // or left
    PART_LINE_DOWN = 1,  // or right
    PART_PAGE_UP = 2,
    PART_PAGE_DOWN = 3,
    PART_THUMB = 5,
};

struct SkinScrollState
{
    int length;     // L: client height of a vertical bar, width of a horizontal one
    int thickness;  // w: skin bitmap width / 9
    int nMin, nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;  // -1 while no thumb drag runs
};

struct SkinScrollLayout
{
    int arrow;        // a
    int thumbStart;   // s
    int thumbLength;  // t, 0 when no thumb is drawn
    int freeLength;
};

// An empty range (nMax - nMin + 1 == 0) gives no thumb instead of a division by zero.
SkinScrollLayout LayOutSkinScroll(const SkinScrollState& state);
// [start, end) of a part along the length.
void SkinScrollPartRange(const SkinScrollState& state, int part, int* start, int* end);
int SkinScrollHitTest(const SkinScrollState& state, int along);
// The w x h cell of the part's picture in the given state row (0 normal, 1 hot, 2 pressed).
RECT SkinScrollCell(int part, int state, bool horizontal, int w, int h);
// The position a thumb dragged by offset pixels from startPosition reaches, within nMin .. nMax - nMin - nPage + 1.
int SkinScrollDragPosition(const SkinScrollState& state, int startPosition, int offset);

// The skinned frame around a control, after the control's WM_NCCALCSIZE: the client rectangle widened by
// the difference between the system's bar thickness and the skinned bar's, the skinned bars' places beside
// it (the frame's coordinates: the control's limit window sits at the frame's origin) and the corner.
struct SkinScrollFrameLayout
{
    RECT client;    // the control's new client rectangle
    bool vertical;  // the vertical bar is shown at verticalBar
    RECT verticalBar;
    bool horizontal;  // the horizontal bar is shown at horizontalBar
    RECT horizontalBar;
    int corner;  // the square between two bars: 0 none, 1 bottom left, 2 bottom right
};

// client: the rectangle the control's own WM_NCCALCSIZE gave; w: the skinned bar's thickness; system:
// the system's (SM_CXHSCROLL). leftBar: WS_EX_LEFTSCROLLBAR.
SkinScrollFrameLayout LayOutSkinScrollFrame(const RECT& client, bool vertical, bool horizontal, bool leftBar, int w,
                                            int system);
