// The lighting view's rules on plain values: the layout of each lighting state, the preset colours, which
// screen colours count, the cursor over the view, and the colour numbers of the markers and edits.
#pragma once

#include "setting/store/ProfileRecords.h"

constexpr int LIGHTING_STATE_COUNT = 6;  // states 1 to 6 have a button; the profile check also allows 7, 8

// The colour list a state edits through its colour fields.
enum LightingColourList
{
    LIGHTING_LIST_NONE,
    LIGHTING_LIST_B,  // LedBColor
    LIGHTING_LIST_2,  // Led2Color
    LIGHTING_LIST_5,  // Led5Color
    LIGHTING_LIST_7,  // Led7Color
};

// What the view shows for one state.
struct LightingStateRow
{
    int background;  // 1 to 3: which of the three lighting pictures
    int fieldCount;  // colour fields shown
    LightingColourList list;
    int shift;                  // pixels the shown fields move right
    bool speedEnabled;          // the speed marker
    bool colourMarkersEnabled;  // the red, green and blue markers
    bool colourControlsShown;   // the three edits and the ten preset colours
};
extern const LightingStateRow kLightingStates[LIGHTING_STATE_COUNT];

constexpr int LIGHTING_PRESET_COLOUR_COUNT = 10;
extern const int kLightingPresetColours[LIGHTING_PRESET_COLOUR_COUNT];  // 0x00BBGGRR

// The row of a state index 0 to 5; null for any other index (states 7 and 8 have no layout).
const LightingStateRow* LightingStateFor(int index);
// The profile's colour list (its first entry) and its length; null and 0 for LIGHTING_LIST_NONE.
int* LightingColours(_ProfileInfo& profile, LightingColourList list, int* count);

// Screen colours as the view reads them (CLR_INVALID for a failed read). A colour below 350 or a failed
// read is no colour; a palette pick takes a colour that is not white.
bool IsScreenColour(COLORREF colour);
bool IsPaletteColour(COLORREF colour);

// Fixed page rectangles of the view.
constexpr RECT LIGHTING_PALETTE_AREA = {636, 252, 923, 300};
constexpr RECT LIGHTING_STATE_REDRAW = {634, 180, 923, 434};    // the background's lighting part
constexpr RECT LIGHTING_FIELDS_REDRAW = {644, 446, 916, 475};   // the colour fields
constexpr RECT LIGHTING_PALETTE_REDRAW = {625, 245, 932, 307};  // the palette with its marker
constexpr int LIGHTING_PREVIEW_CIRCLE = 53;                     // diameter, pixels
constexpr int LIGHTING_PALETTE_MARKER = 11;                     // diameter, pixels

enum class LightingCursor
{
    Arrow,
    Cross,
    Forbidden,
};
// The cursor over a point of the page: pressedState is the lighting state whose button is pressed (1 to 6,
// 0 for none), colour the screen colour under the point, presetRects the preset colour buttons.
LightingCursor LightingCursorFor(int pressedState, POINT point, COLORREF colour, const RECT* presetRects,
                                 int presetCount);

// A colour edit's text as a colour byte: its leading decimal digits, 0 when there are none, above 255 255.
int ColourEditValue(LPCWSTR text);
// A marker position, compared without sign, above 255 taken as 255.
int ColourMarkerValue(WPARAM position);
// Byte 0 red, 1 green, 2 blue of a 0x00BBGGRR colour, and the colour with that byte replaced.
int ColourByte(int colour, int byte);
int WithColourByte(int colour, int byte, int value);
// The speed a marker position stores: 1 to 10.
int LightingSpeedValue(WPARAM position);
