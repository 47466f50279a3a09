// The data of CSurroundNetwork: rate codes, ring lengths and the parameter records.
#pragma once

#include "driver/host/HostTypes.h"

const int kSurroundRateCodes = 18;

// A record is a sequence of floats in the network's order (lengths and tap counts stored as floats).
struct SurroundRecord
{
    const float* values;
    ULONG count;
};

// Indexed by rate code; null for codes without a record (SurroundNetworkTables.cpp, generated).
extern const SurroundRecord g_surroundRecords[kSurroundRateCodes];
// Indexed by rate code: the ring length in floats, 0 where there is no record.
extern const ULONG g_surroundRingLengths[kSurroundRateCodes];
// Damping taps per delay line, by rate code.
extern const ULONG g_surroundDampingTaps[kSurroundRateCodes];

struct SurroundRateRow
{
    ULONG sampleRate;
    ULONG rateCode;
};
// Sample rates with their own code; any other rate uses code 1.
extern const SurroundRateRow g_surroundRates[];
extern const ULONG g_surroundRateCount;
