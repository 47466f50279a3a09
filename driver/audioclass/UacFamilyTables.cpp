// The terminal-type and jack-colour tables both device families use.
#include "driver/audioclass/UacFamily.h"

const TerminalTypeRow kInputEndpointTypes[] = {
    {0x0201, 0x0201, 7},
    {0x0202, 0x0202, 11},
    {0x0302, 0x0302, 2},
    {0x0401, 0x0401, 13},
    {0x0402, 0x0402, 14},
    {0x0605, 0x0605, 3},
    {0x0000, 0xFFFF, 6},
};
const size_t kInputEndpointTypeCount = sizeof(kInputEndpointTypes) / sizeof(kInputEndpointTypes[0]);

// The first row is left out where the streaming type does not count (a device's change report).
const TerminalTypeRow kOutputTypes[] = {
    {0x0101, 0x0101, 0},  // USB streaming
    {0x0302, 0x0302, 2},  // headphones
    {0x0401, 0x0401, 13},
    {0x0402, 0x0402, 14},
    {0x0601, 0x0601, 6},  // analog connector
    {0x0603, 0x0603, 6},  // line connector
    {0x0605, 0x0605, 3},  // S/PDIF
    {0x0000, 0xFFFF, 1},  // any other: speakers
};
const size_t kOutputTypeCount = sizeof(kOutputTypes) / sizeof(kOutputTypes[0]);

const TerminalTypeRow kJackedInputTypes[] = {
    {0x0201, 0x0206, 1},
    {0x0401, 0x0405, 1},
    {0x0601, 0x0601, 1},
    {0x0603, 0x0603, 1},
    {0x0605, 0x0605, 1},
};
const size_t kJackedInputTypeCount = sizeof(kJackedInputTypes) / sizeof(kJackedInputTypes[0]);

const ULONG kJackColours[16] = {0x000000, 0x000000, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF8000, 0xFFFF00,
                                0x800080, 0xFF0080, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000};
