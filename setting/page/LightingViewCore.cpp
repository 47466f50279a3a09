// The lighting view's rules on plain values.
#include "setting/page/LightingViewCore.h"

namespace {

constexpr COLORREF kLeastColour = 350;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr RECT kStaticForbidden = {678, 176, 927, 239};                         // state 1: the speed row
constexpr RECT kOffForbidden[] = {{679, 190, 921, 233}, {630, 377, 929, 438}};  // state 3: speed, markers

bool Inside(const RECT& rect, POINT point)
{
    return ::PtInRect(&rect, point) != FALSE;
}

}  // namespace

const LightingStateRow* LightingStateFor(int index)
{
    return index >= 0 && index < LIGHTING_STATE_COUNT ? &kLightingStates[index] : nullptr;
}

int* LightingColours(_ProfileInfo& profile, LightingColourList list, int* count)
{
    int n = 0;
    int* colours = nullptr;
    switch (list) {
    case LIGHTING_LIST_B:
        colours = profile.LedBColor, n = 4;
        break;
    case LIGHTING_LIST_2:
        colours = profile.Led2Color, n = 2;
        break;
    case LIGHTING_LIST_5:
        colours = profile.Led5Color, n = 5;
        break;
    case LIGHTING_LIST_7:
        colours = profile.Led7Color, n = 7;
        break;
    case LIGHTING_LIST_NONE:
        break;
    }
    if (count)
        *count = n;
    return colours;
}

bool IsScreenColour(COLORREF colour)
{
    return colour != CLR_INVALID && colour >= kLeastColour;
}

bool IsPaletteColour(COLORREF colour)
{
    return IsScreenColour(colour) && colour != kWhite;
}

LightingCursor LightingCursorFor(int pressedState, POINT point, COLORREF colour, const RECT* presetRects,
                                 int presetCount)
{
    if (!IsScreenColour(colour))
        return LightingCursor::Arrow;
    const bool palette = Inside(LIGHTING_PALETTE_AREA, point);
    if (pressedState == 3) {
        bool forbidden = palette;
        for (const RECT& rect : kOffForbidden)
            forbidden = forbidden || Inside(rect, point);
        for (int i = 0; i < presetCount && !forbidden; ++i)
            forbidden = Inside(presetRects[i], point);
        return forbidden ? LightingCursor::Forbidden : LightingCursor::Arrow;
    }
    if (pressedState == 1 && Inside(kStaticForbidden, point))
        return LightingCursor::Forbidden;
    return palette ? LightingCursor::Cross : LightingCursor::Arrow;
}

int ColourEditValue(LPCWSTR text)
{
    int value = 0;
    for (; text && *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        if (value > 255)
            return 255;
    }
    return value;
}

int ColourMarkerValue(WPARAM position)
{
    return position > 255 ? 255 : static_cast<int>(position);
}

int ColourByte(int colour, int byte)
{
    return (static_cast<unsigned>(colour) >> (8 * byte)) & 0xFF;
}

int WithColourByte(int colour, int byte, int value)
{
    const unsigned mask = 0xFFu << (8 * byte);
    return static_cast<int>((static_cast<unsigned>(colour) & ~mask)
                            | ((static_cast<unsigned>(value) & 0xFF) << (8 * byte)));
}

int LightingSpeedValue(WPARAM position)
{
    return position < 1 ? 1 : position > 10 ? 10 : static_cast<int>(position);
}
