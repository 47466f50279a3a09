// The headset's lighting reports (16 bytes on the lighting interface), built as sequences from plain
// values: pure functions, the window sends them with the pause each step carries.
#pragma once

#include "pelkohid_win8/ReportTables.h"
#include "pelkohid_win8/ServiceRecords.h"

#include <array>
#include <vector>

constexpr DWORD LIGHTING_REPORT_BYTES = 16;
constexpr DWORD LIGHTING_PAUSE_MS = 50;      // after every report unless a step says otherwise
constexpr int LIGHTING_TABLE_ENTRIES = 128;  // 32 colour reports of 4 entries

using LightingReport = std::array<BYTE, LIGHTING_REPORT_BYTES>;

struct LightingStep
{
    LightingReport report;
    DWORD pauseMs;  // after the report
};

using LightingSequence = std::vector<LightingStep>;
using ColourTable = std::vector<LightingColour>;

// A colour 0x00BBGGRR.
LightingColour ColourFromValue(DWORD value);

// Fade tables; fractions are 32-bit floats, truncated towards zero.
// 128 entries c - trunc((i + 1) * (c / 128)), ending black.
ColourTable BreathingFade(LightingColour colour);
// N entries a + trunc(j * ((b - a) / N)).
ColourTable LinearFade(LightingColour from, LightingColour to, int steps);
// N entries (N - j) * a / N + b * j / N in integers.
ColourTable IntegerFade(LightingColour from, LightingColour to, int steps);
// N entries (N - j) * a * 100 / N / 100 + b * j * 100 / N / 100 in integers.
ColourTable ScaledIntegerFade(LightingColour from, LightingColour to, int steps);

// Begin, effect FF 03 00 01, the one colour, end.
LightingSequence StaticLighting(LightingColour colour, DWORD pauseMs = LIGHTING_PAUSE_MS);

// A preview choice of the settings page, lighting modes 1 to 8; other modes give no report.
LightingSequence PreviewLighting(int mode, DWORD colour);

// The lighting of a profile by its LedState1 (1 to 6; others give no report). A LedSpeed outside
// 1..10 takes the nearest speed of the table.
LightingSequence ProfileLighting(const _ProfileInfo& profile);
