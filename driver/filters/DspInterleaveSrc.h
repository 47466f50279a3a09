// CDspInterleaveSrc: the format converter each wave stream owns, from the engine's format (input) to the stream's
// (output): the split stage, then at most two rate stages chosen by the rate pair.
#pragma once

#include "driver/filters/DspInterleaveSrcTables.h"
#include "driver/filters/RateStages.h"

inline constexpr ULONG kDspInterleaveSrcTag = 'TSCC';  // "CCST": the converter object, allocated by its stream
inline constexpr ULONG kDspWorkBufferBytes = 122880;
inline constexpr ULONG kDspChainLength = 3;

class CDspInterleaveSrc
{
public:
    // At stream creation, PASSIVE_LEVEL: every stage and buffer the converter will use. False when already
    // allocated or at the first failed allocation; what was allocated stays for Free.
    bool Allocate();
    // Resets every rate stage, then the split stage. The stream calls it under its spin lock.
    void Reset();
    // Takes a new pair of formats and rebuilds the chain; each refusal is logged. Under the stream's spin lock:
    // allocates nothing.
    bool SetFormat(const WAVEFORMATEXTENSIBLE& input, const WAVEFORMATEXTENSIBLE& output);
    // At stream destruction, PASSIVE_LEVEL; frees what exists.
    void Free();

    CSplitStage* Split() const { return m_pSplit; }
    CRateStage* X2() const { return m_x2; }
    CRateStage* X4() const { return m_x4; }
    CRateStage* F44To48() const { return m_f44To48; }
    // The stages of the active conversion in order; null past the chain's length.
    CRateStage* ChainStage(ULONG index) const { return index < kDspChainLength ? m_chain[index] : nullptr; }
    const WAVEFORMATEXTENSIBLE& InputFormat() const { return m_input; }
    const WAVEFORMATEXTENSIBLE& OutputFormat() const { return m_output; }

private:
    CRateStage* StageFor(SrcStage stage) const;

    WAVEFORMATEXTENSIBLE m_input;
    WAVEFORMATEXTENSIBLE m_output;
    CSplitStage* m_pSplit;
    CRateX2Stage* m_x2;
    CRateX4Stage* m_x4;
    CRate44To48Stage* m_f44To48;
    PVOID m_workBuffer;  // kept for the stages, not otherwise used
    bool m_allocated;
    CRateStage* m_chain[kDspChainLength];
};
