// The rate codes of CSurroundNetwork and, per code, its ring length and damping tap count.
#include "driver/effects/SurroundNetworkTables.h"

const SurroundRateRow g_surroundRates[] = {
    {48000, 0},
    {44100, 1},
    {32000, 2},
    {96000, 16},
    {88200, 17},
};
const ULONG g_surroundRateCount = sizeof(g_surroundRates) / sizeof(g_surroundRates[0]);

const ULONG g_surroundRingLengths[kSurroundRateCodes] = {
    3588,  // 0: 48 kHz
    3307,  // 1: 44.1 kHz and rates without a code
    2408,  // 2: 32 kHz
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    7155,  // 16: 96 kHz
    6595,  // 17: 88.2 kHz
};

const ULONG g_surroundDampingTaps[kSurroundRateCodes] = {
    2,  // 0
    2,  // 1
    3,  // 2
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    4,  // 16
    4,  // 17
};
