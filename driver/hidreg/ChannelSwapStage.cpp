// CChannelSwapStage: the exchange of channels 4/5 with 6/7 in 8-channel PCM blocks.
#include "driver/hidreg/ChannelSwapStage.h"

NTSTATUS CChannelSwapStage::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG)
{
    if (!format || !data || FormatCode(format) != WAVE_FORMAT_PCM || format->Format.nChannels != 8)
        return STATUS_SUCCESS;
    auto** channels = static_cast<PVOID*>(data);
    PVOID four = channels[4];
    PVOID five = channels[5];
    channels[4] = channels[6];
    channels[5] = channels[7];
    channels[6] = four;
    channels[7] = five;
    return STATUS_SUCCESS;
}
