// The converter's data: the filter tables of its rate stages (generated) and the stage chain of each rate pair.
#pragma once

#include "driver/host/HostTypes.h"

inline constexpr int kSrcX2Taps = 66;
inline constexpr int kSrcX4Taps = 132;
inline constexpr int kSrc44To48Phases = 160;  // a row delays by phase / 160 of an input sample
inline constexpr int kSrc44To48Taps = 20;
inline constexpr int kSrc48To44Phases = 147;  // phase / 147
inline constexpr int kSrc48To44Taps = 24;

// DspSrcCoefficients.cpp, written by make_src_coefficients.py.
extern const float g_srcLowpassX2[kSrcX2Taps];
extern const float g_srcLowpassX4[kSrcX4Taps];
extern const float g_src44To48[kSrc44To48Phases][kSrc44To48Taps];
extern const float g_src48To44[kSrc48To44Phases][kSrc48To44Taps];

// The rates the converter takes, in the order of the chain table's rows and columns.
inline constexpr int kSrcRateCount = 6;
extern const ULONG g_srcRates[kSrcRateCount];

// The rate stages that follow the split stage for one pair of rates.
enum class SrcStage : UCHAR
{
    None,
    X2,       // factor 2
    X4,       // factor 4
    F44To48,  // 44.1 kHz family to or from the 48 kHz family (160 / 147)
};
struct SrcChainStep
{
    SrcStage stage;
    bool up;  // towards the higher rate
};
struct SrcChain
{
    SrcChainStep steps[2];  // unused steps are SrcStage::None
};
// [input rate][output rate], indexes into g_srcRates.
extern const SrcChain g_srcChains[kSrcRateCount][kSrcRateCount];
