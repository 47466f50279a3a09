// CChannelConversion: the channel stage inside the split stage.
#include "driver/filters/ChannelConversion.h"

USHORT DspFormatTag(const WAVEFORMATEXTENSIBLE& format)
{
    if (format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
        return static_cast<USHORT>(format.SubFormat.Data1 & 0xFFFF);
    return format.Format.wFormatTag;
}

bool CChannelConversion::Allocate()
{
    if (m_allocated)
        return false;
    m_allocated = true;
    return true;
}

bool CChannelConversion::SetFormat(const WAVEFORMATEXTENSIBLE& input, const WAVEFORMATEXTENSIBLE& output)
{
    static const char kWhere[] = "CChannelConversion::SetFormat";
    if (DspFormatTag(input) != WAVE_FORMAT_IEEE_FLOAT) {
        DbgPrint("%s Tag not WAVE_FORMAT_IEEE_FLOAT\n", kWhere);
        return false;
    }
    if (DspFormatTag(output) != WAVE_FORMAT_IEEE_FLOAT) {
        DbgPrint("%s Output Tag not WAVE_FORMAT_IEEE_FLOAT\n", kWhere);
        return false;
    }
    if (input.Format.nChannels > kMaxSoftwareDspChannels || output.Format.nChannels > kMaxSoftwareDspChannels) {
        DbgPrint("%s InFormat.Format.nChannels > MAX_SOFTWARE_DSP_PROCESS_CHANNELS\n", kWhere);
        return false;
    }
    m_input = input;
    m_output = output;
    return true;
}
