// Two small routines beside the kit: a table-driven power function and the assertion handler.
#pragma once

// base 2: 2^n, n = the exponent rounded half away from zero, for n in 0..15 (0 outside);
// base 10: 10^exponent from a table of 10^(k/200), to the nearest 1/200 of a decade;
// any other base: 0. The volume controls call DspPowf(10, dB / 20).
float DspPowf(float base, float exponent);

// Every consistency check of the effects code reports here; it does nothing, so processing carries on.
void DspAssert(const char* expression, const char* file, int line);

#define DSP_ASSERT(e) ((e) ? (void)0 : DspAssert(#e, __FILE__, __LINE__))

// The tables DspPowf reads (DspPowfTables.cpp): 2^0 .. 2^15, and 10^(k/200) for k = 0 .. 200.
extern const double g_dspPow2Table[16];
extern const double g_dspPow10Table[201];
