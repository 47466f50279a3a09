// The stage chain of each rate pair; the split stage always comes first and is not listed.
#include "driver/filters/DspInterleaveSrcTables.h"

const ULONG g_srcRates[kSrcRateCount] = {44100, 48000, 88200, 96000, 176400, 192000};

namespace {
constexpr SrcChainStep S = {SrcStage::None, false};
constexpr SrcChainStep X2U = {SrcStage::X2, true};
constexpr SrcChainStep X2D = {SrcStage::X2, false};
constexpr SrcChainStep X4U = {SrcStage::X4, true};
constexpr SrcChainStep X4D = {SrcStage::X4, false};
constexpr SrcChainStep FU = {SrcStage::F44To48, true};
constexpr SrcChainStep FD = {SrcStage::F44To48, false};
}  // namespace

// clang-format off
const SrcChain g_srcChains[kSrcRateCount][kSrcRateCount] = {
    //  to 44100     48000        88200        96000        176400       192000
    { {{S, S}},     {{FU, S}},   {{X2U, S}},  {{FU, X2U}}, {{X4U, S}},  {{FU, X4U}} },  // from 44100
    { {{FD, S}},    {{S, S}},    {{FD, X2U}}, {{X2U, S}},  {{FD, X4U}}, {{X4U, S}}  },  // from 48000
    { {{X2D, S}},   {{X2D, FU}}, {{S, S}},    {{FU, S}},   {{X2U, S}},  {{FU, X2U}} },  // from 88200
    { {{X2D, FD}},  {{X2D, S}},  {{FD, S}},   {{S, S}},    {{FD, X2U}}, {{X2U, S}}  },  // from 96000
    { {{X4D, S}},   {{X4D, FU}}, {{X2D, S}},  {{X2D, FU}}, {{S, S}},    {{FU, S}}   },  // from 176400
    { {{X4D, FD}},  {{X4D, S}},  {{X2D, FD}}, {{X2D, S}},  {{FD, S}},   {{S, S}}    },  // from 192000
};
// clang-format on
