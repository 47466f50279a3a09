// Lighting report sequences and their fade tables.
#include "pelkohid_win8/LightingReports.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr BYTE kBegin = 0x02;
constexpr BYTE kEffect = 0x03;
constexpr BYTE kColours = 0x04;
constexpr BYTE kEnd = 0x01;
constexpr int kEntriesPerReport = 4;

constexpr BYTE kKindStatic = 0;
constexpr BYTE kKindCycle = 1;
constexpr BYTE kKindBreathing = 2;
constexpr BYTE kKindBreathingVariant = 3;

constexpr DWORD kSlowBreathingPauseMs = 100;  // preview mode 4 paces its colour reports slower
constexpr LightingColour kBlack = {0, 0, 0};

LightingReport Report(BYTE code)
{
    LightingReport report = {};
    report[0] = 0xFF;
    report[1] = code;
    return report;
}

LightingReport EffectReport(BYTE kind, BYTE count, BYTE speed)
{
    LightingReport report = Report(kEffect);
    report[2] = kind;
    report[3] = count;
    report[5] = speed;
    return report;
}

void Append(LightingSequence& sequence, const LightingReport& report, DWORD pauseMs = LIGHTING_PAUSE_MS)
{
    sequence.push_back({report, pauseMs});
}

// The table four entries a report, padded with black to reports × 4 entries.
void AppendColourReports(LightingSequence& sequence, const ColourTable& table, int reports,
                         DWORD pauseMs = LIGHTING_PAUSE_MS)
{
    for (int n = 0; n < reports; ++n) {
        LightingReport report = Report(kColours);
        report[2] = static_cast<BYTE>(n * kEntriesPerReport);
        for (int e = 0; e < kEntriesPerReport; ++e) {
            const size_t index = static_cast<size_t>(n * kEntriesPerReport + e);
            const LightingColour colour = index < table.size() ? table[index] : kBlack;
            report[4 + e * 3] = colour.red;
            report[5 + e * 3] = colour.green;
            report[6 + e * 3] = colour.blue;
        }
        Append(sequence, report, pauseMs);
    }
}

int ReportsFor(const ColourTable& table)
{
    return static_cast<int>((table.size() + kEntriesPerReport - 1) / kEntriesPerReport);
}

template <typename Channel>
LightingColour EachChannel(LightingColour a, LightingColour b, Channel channel)
{
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

BYTE ToByte(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

// steps entries from one colour towards another; entry j takes mix(a, b, j) of each channel pair,
// clamped to a byte.
template <typename Mix>
ColourTable FadeTable(LightingColour from, LightingColour to, int steps, Mix mix)
{
    ColourTable table;
    for (int j = 0; j < steps; ++j)
        table.push_back(EachChannel(from, to, [&](BYTE a, BYTE b) { return ToByte(mix(a, b, j)); }));
    return table;
}

void AppendTable(ColourTable& table, const ColourTable& more)
{
    table.insert(table.end(), more.begin(), more.end());
}

// Fades from each colour of an array to the next, the last back to the first.
template <typename Colours, typename Fade>
ColourTable Ring(const Colours& colours, int steps, Fade fade)
{
    const size_t count = std::size(colours);
    ColourTable table;
    for (size_t i = 0; i < count; ++i)
        AppendTable(table, fade(colours[i], colours[(i + 1) % count], steps));
    return table;
}

// A profile's colour values (0x00BBGGRR) in their order.
template <size_t N>
std::array<LightingColour, N> ColoursOf(const int (&values)[N])
{
    std::array<LightingColour, N> colours;
    for (size_t i = 0; i < N; ++i)
        colours[i] = ColourFromValue(static_cast<DWORD>(values[i]));
    return colours;
}

BYTE SpeedByte(const BYTE (&speeds)[LIGHTING_SPEED_STEPS], int ledSpeed)
{
    return speeds[std::clamp(ledSpeed, 1, LIGHTING_SPEED_STEPS) - 1];
}

LightingSequence CycleSequence(LightingReport effect, const ColourTable& table, int reports)
{
    LightingSequence sequence;
    Append(sequence, Report(kBegin));
    Append(sequence, effect);
    AppendColourReports(sequence, table, reports);
    Append(sequence, Report(kEnd));
    return sequence;
}

LightingSequence BreathingSequence(LightingReport effect, LightingColour colour, DWORD colourPauseMs)
{
    LightingSequence sequence;
    Append(sequence, Report(kBegin));
    Append(sequence, effect);
    AppendColourReports(sequence, BreathingFade(colour), LIGHTING_TABLE_ENTRIES / kEntriesPerReport, colourPauseMs);
    Append(sequence, LightingReport{});
    Append(sequence, Report(kEnd));
    return sequence;
}

// Preview mode 7: each colour fades out in 12 entries and the next fades in in 12.
ColourTable PulseTable()
{
    constexpr int kSteps = 12;
    const int count = static_cast<int>(std::size(kPulseColours));
    const auto out = [](int v, int, int j) { return v - static_cast<int>(j * (static_cast<float>(v) / kSteps)); };
    const auto in = [](int v, int, int j) { return static_cast<int>(j * (static_cast<float>(v) / kSteps)); };
    ColourTable table;
    for (int i = 0; i < count; ++i) {
        AppendTable(table, FadeTable(kPulseColours[i], kPulseColours[i], kSteps, out));
        const LightingColour next = kPulseColours[(i + 1) % count];
        AppendTable(table, FadeTable(next, next, kSteps, in));
    }
    return table;
}

}  // namespace

LightingColour ColourFromValue(DWORD value)
{
    return {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>((value >> 8) & 0xFF),
            static_cast<BYTE>((value >> 16) & 0xFF)};
}

ColourTable BreathingFade(LightingColour colour)
{
    return FadeTable(colour, colour, LIGHTING_TABLE_ENTRIES, [](int c, int, int i) {
        return c - static_cast<int>((i + 1) * (static_cast<float>(c) / LIGHTING_TABLE_ENTRIES));
    });
}

ColourTable LinearFade(LightingColour from, LightingColour to, int steps)
{
    return FadeTable(from, to, steps, [&](int a, int b, int j) {
        return a + static_cast<int>(j * (static_cast<float>(b - a) / steps));
    });
}

ColourTable IntegerFade(LightingColour from, LightingColour to, int steps)
{
    return FadeTable(from, to, steps, [&](int a, int b, int j) { return (steps - j) * a / steps + b * j / steps; });
}

ColourTable ScaledIntegerFade(LightingColour from, LightingColour to, int steps)
{
    return FadeTable(from, to, steps, [&](int a, int b, int j) {
        return (steps - j) * a * 100 / steps / 100 + b * j * 100 / steps / 100;
    });
}

LightingSequence StaticLighting(LightingColour colour, DWORD pauseMs)
{
    LightingSequence sequence;
    Append(sequence, Report(kBegin), pauseMs);
    LightingReport effect = Report(kEffect);
    effect[2] = kKindStatic;
    effect[3] = 1;
    Append(sequence, effect, pauseMs);
    AppendColourReports(sequence, ColourTable{colour}, 1, pauseMs);
    Append(sequence, Report(kEnd), pauseMs);
    return sequence;
}

LightingSequence PreviewLighting(int mode, DWORD colour)
{
    const LightingColour chosen = ColourFromValue(colour);
    switch (mode) {
    case 1:
        return StaticLighting(chosen);
    case 2:
        return BreathingSequence(EffectReport(kKindBreathing, 0x80, 0x0A), chosen, LIGHTING_PAUSE_MS);
    case 3:
        return BreathingSequence(EffectReport(kKindBreathing, 0x80, 0x1E), chosen, LIGHTING_PAUSE_MS);
    case 4:
        return BreathingSequence(EffectReport(kKindBreathingVariant, 0x80, 0x00), chosen, kSlowBreathingPauseMs);
    case 5:
        return StaticLighting(kBlack);
    case 6: {
        ColourTable table = LinearFade(kAmberLight, kAmberDeep, 60);
        AppendTable(table, LinearFade(kAmberDeep, kAmberLight, 60));
        return CycleSequence(EffectReport(kKindCycle, 0x78, 0x32), table, ReportsFor(table));
    }
    case 7: {
        const ColourTable table = PulseTable();
        return CycleSequence(EffectReport(kKindCycle, 0x78, 0x7D), table, ReportsFor(table));
    }
    case 8: {
        const ColourTable table = Ring(kSpectrumColours, 16, LinearFade);
        return CycleSequence(EffectReport(kKindCycle, 0x70, 0x86), table, ReportsFor(table));
    }
    default:
        return {};
    }
}

LightingSequence ProfileLighting(const _ProfileInfo& profile)
{
    constexpr int kReports = LIGHTING_TABLE_ENTRIES / kEntriesPerReport;
    switch (profile.LedState1) {
    case 1:
        return StaticLighting(ColourFromValue(static_cast<DWORD>(profile.LedColor)));
    case 2: {
        LightingColour keyframes[8];
        for (int i = 0; i < 4; ++i) {
            keyframes[i * 2] = ColourFromValue(static_cast<DWORD>(profile.LedBColor[i]));
            keyframes[i * 2 + 1] = kKeyframeGrey;
        }
        return CycleSequence(EffectReport(kKindCycle, 0x80, SpeedByte(kSpeedKeyframes, profile.LedSpeed)),
                             Ring(keyframes, 16, LinearFade), kReports);
    }
    case 3:
        return StaticLighting(kBlack);
    case 4: {
        const LightingColour first = ColourFromValue(static_cast<DWORD>(profile.Led2Color[0]));
        const LightingColour second = ColourFromValue(static_cast<DWORD>(profile.Led2Color[1]));
        ColourTable table = LinearFade(first, second, 64);
        AppendTable(table, LinearFade(second, first, 64));
        return CycleSequence(EffectReport(kKindCycle, 0x80, SpeedByte(kSpeedTwoColours, profile.LedSpeed)), table,
                             kReports);
    }
    case 5:
        return CycleSequence(EffectReport(kKindCycle, 0x7D, SpeedByte(kSpeedFiveColours, profile.LedSpeed)),
                             Ring(ColoursOf(profile.Led5Color), 25, IntegerFade), kReports);
    case 6:
        return CycleSequence(EffectReport(kKindCycle, 0x7E, SpeedByte(kSpeedSevenColours, profile.LedSpeed)),
                             Ring(ColoursOf(profile.Led7Color), 18, ScaledIntegerFade), kReports);
    default:
        return {};
    }
}
