// CAttenuationStage: the render stream under the polled device status.
#include "driver/hidreg/AttenuationStage.h"

#include "driver/kit/Kit.h"

namespace {

constexpr Kit32f kQuarter = 0.25f;  // -12 dB
constexpr ULONG kMaxChannels = 8;   // the planar block holds at most 8 channel buffers

}  // namespace

NTSTATUS CAttenuationStage::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames)
{
    const HidAttenuationMode mode = Mode();
    if (mode == AttenuationPass || !format || !data || FormatCode(format) != WAVE_FORMAT_PCM)
        return STATUS_SUCCESS;
    auto** channels = static_cast<Kit32f**>(data);
    const ULONG count = format->Format.nChannels < kMaxChannels ? format->Format.nChannels : kMaxChannels;
    for (ULONG c = 0; c < count; ++c) {
        if (!channels[c])
            continue;
        if (mode == AttenuationSilence)
            kitZero_32f(channels[c], static_cast<int>(frames));
        else
            kitMulC_32f_I(kQuarter, channels[c], static_cast<int>(frames));
    }
    return STATUS_SUCCESS;
}
