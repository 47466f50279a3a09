// The lighting view's states and preset colours.
#include "setting/page/LightingViewCore.h"

// clang-format off
const LightingStateRow kLightingStates[LIGHTING_STATE_COUNT] = {
    // background, fields, list, shift, speed, colour markers, edits and presets
    {3, 0, LIGHTING_LIST_NONE, 0,   false, true,  true},   // 1 static
    {1, 4, LIGHTING_LIST_B,    60,  true,  true,  true},   // 2
    {2, 0, LIGHTING_LIST_NONE, 0,   false, false, false},  // 3 off
    {1, 2, LIGHTING_LIST_2,    100, true,  true,  true},   // 4
    {1, 5, LIGHTING_LIST_5,    40,  true,  true,  true},   // 5
    {1, 7, LIGHTING_LIST_7,    0,   true,  true,  true},   // 6
};

const int kLightingPresetColours[LIGHTING_PRESET_COLOUR_COUNT] = {
    RGB(255, 255, 255),
    RGB(220, 9, 26),
    RGB(255, 62, 20),
    RGB(250, 237, 0),
    RGB(149, 198, 28),
    RGB(0, 154, 92),
    RGB(0, 160, 234),
    RGB(0, 90, 204),
    RGB(29, 32, 137),
    RGB(123, 59, 146),
};
// clang-format on
