// CChannelConversion: the channel stage inside the split stage; it takes float formats only.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr ULONG kDspStageTag = 'SPSD';        // "DSPS": the stage objects and the converter's work buffer
inline constexpr ULONG kMaxSoftwareDspChannels = 8;  // MAX_SOFTWARE_DSP_PROCESS_CHANNELS

// The sample tag of a format: wFormatTag, or the first 16 bits of SubFormat for WAVE_FORMAT_EXTENSIBLE.
USHORT DspFormatTag(const WAVEFORMATEXTENSIBLE& format);

class CChannelConversion
{
public:
    // False when already allocated.
    bool Allocate();
    // Both formats must be 32-bit float (by their sample tag) with at most 8 channels; runs at DISPATCH_LEVEL.
    bool SetFormat(const WAVEFORMATEXTENSIBLE& input, const WAVEFORMATEXTENSIBLE& output);

    const WAVEFORMATEXTENSIBLE& InputFormat() const { return m_input; }
    const WAVEFORMATEXTENSIBLE& OutputFormat() const { return m_output; }

private:
    WAVEFORMATEXTENSIBLE m_input;
    WAVEFORMATEXTENSIBLE m_output;
    bool m_allocated;
};
