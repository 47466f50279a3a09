// The pure rules of the private ASIO interface.
#include "driver/core/AsioPrivate.h"
#include "driver/core/UsbDevice.h"

namespace {

struct SampleRow
{
    ULONG code;
    USHORT container;
    USHORT valid;
};
const SampleRow kSampleRows[] = {{16, 16, 16}, {17, 24, 24}, {18, 32, 32}, {24, 32, 16},
                                 {25, 32, 18}, {26, 32, 20}, {27, 32, 24}};

// The DSD sub-format: the PCM one with its first field set to the chip maker's vendor id.
bool IsSubFormat(const GUID& subFormat, ULONG first)
{
    GUID wanted = KSDATAFORMAT_SUBTYPE_PCM;
    wanted.Data1 = first;
    return IsEqualGUID(subFormat, wanted);
}

}  // namespace

bool AsioSampleBits(ULONG sampleType, PUSHORT containerBits, PUSHORT validBits)
{
    for (const SampleRow& row : kSampleRows)
        if (row.code == sampleType) {
            *containerBits = row.container;
            *validBits = row.valid;
            return true;
        }
    return false;
}

ULONG AsioBytesPerSample(ULONG sampleType)
{
    USHORT container = 0, valid = 0;
    return AsioSampleBits(sampleType, &container, &valid) ? container / 8u : 0;
}

ULONG AsioSampleTypeOfFormat(const WAVEFORMATEXTENSIBLE& format)
{
    switch (format.Format.wBitsPerSample) {
    case 16:
        return 16;
    case 24:
        return 17;
    case 32:
        return format.Samples.wValidBitsPerSample == 16 ? 24 : format.Samples.wValidBitsPerSample == 24 ? 27 : 18;
    default:
        return 0;
    }
}

bool AsioIsPcmFormat(const WAVEFORMATEXTENSIBLE& format)
{
    return IsEqualGUID(format.SubFormat, KSDATAFORMAT_SUBTYPE_PCM);
}

bool AsioIsDsdFormat(const WAVEFORMATEXTENSIBLE& format)
{
    return IsSubFormat(format.SubFormat, ChipVendorId);
}

bool AsioFormatHasRate(const WAVEFORMATEXTENSIBLE& format, ULONG rate, ULONG formatType)
{
    if (formatType == kAsioFormatPcm)
        return AsioIsPcmFormat(format) && format.Format.nSamplesPerSec == rate;
    if (formatType != kAsioFormatDsd || !AsioIsDsdFormat(format))
        return false;
    const ULONG bits = format.Format.wBitsPerSample;
    if (bits == 16)
        return format.Format.nSamplesPerSec == rate / 16;
    const ULONG pairs = format.Format.nChannels / 2u;
    if (bits == 0 || pairs == 0)
        return false;
    return format.Format.nSamplesPerSec == rate / bits / pairs;
}

bool AsioRateFitsType(ULONG rate, ULONG formatType, ULONG lowestPcm)
{
    if (formatType == kAsioFormatPcm)
        return rate >= lowestPcm && rate < kAsioDsdRate;
    return formatType == kAsioFormatDsd && rate >= kAsioDsdRate;
}

ULONGLONG AsioRingBytes(ULONG rate, ULONG frameBytes)
{
    if (!frameBytes)
        return 0;
    const ULONGLONG bytes = static_cast<ULONGLONG>(rate) * frameBytes * 40 / 1000;
    return bytes / frameBytes * frameBytes;
}

AsioSplit AsioTransferSplit(ULONG bufferFrames, ULONG unit)
{
    ULONG b = bufferFrames / (unit ? unit : 1);
    if (b < 2)
        b = 2;
    if (b >= 20)
        return {5, b / 5 < 5 ? b / 5 : 5};
    if (b >= 16)
        return {4, b / 4};
    if (b >= 8)
        return {2, b / 2};
    return {1, b};
}

AsioRenderStart AsioRenderReset(ULONG bufferFrames, ULONG unit, ULONG bytes, ULONG channels, ULONG ringSize)
{
    const AsioSplit split = AsioTransferSplit(bufferFrames, unit);
    ULONG n = split.transfers - 1;
    const ULONGLONG transfer = static_cast<ULONGLONG>(bytes) * channels * split.milliseconds * unit;
    AsioRenderStart start = {0, 0};
    if (n < 2) {
        start.position = transfer <= ringSize ? static_cast<ULONG>(ringSize - transfer) : 0;
        n = 2;
    }
    start.latency = static_cast<ULONG>(transfer * n);
    return start;
}

void AsioLatencies(ULONG rate, ULONG formatType, ULONG latencyIndex, PULONG input, PULONG output)
{
    const ULONG t = kAsioLatencyTable[latencyIndex < 8 ? latencyIndex : kAsioDefaultLatencyIndex];
    if (formatType != kAsioFormatDsd) {
        *input = rate / 1000 * t;
        *output = 2 * (rate / 1000) * t;
    } else if (rate < kAsioDsdRate) {
        *input = 2816 * t;
        *output = 5632 * t;
    } else if (rate % 44100) {
        *input = rate / 48000 * 48 * t;
        *output = rate / 48000 * 96 * t;
    } else {
        *input = rate / 44100 * 44 * t;
        *output = rate / 44100 * 88 * t;
    }
}

NTSTATUS AsioBufferSizes(ULONG rate, ULONG formatType, ULONG latencyIndex, ULONG sizes[4])
{
    const ULONG* t = kAsioLatencyTable;
    const ULONG i = latencyIndex < 8 ? latencyIndex : kAsioDefaultLatencyIndex;
    if (formatType == kAsioFormatDsd) {
        ULONG k = 0, unit = 0;
        if (rate >= kAsioDsdRate && rate % 44100 == 0) {
            k = rate / 44100;
            unit = 44;
        } else if (rate >= kAsioDsdRate && rate % 48000 == 0) {
            k = rate / 48000;
            unit = 48;
        } else {
            return STATUS_INVALID_PARAMETER;
        }
        sizes[0] = k * unit * t[1];
        sizes[1] = k * unit * t[7];
        sizes[2] = k * unit * t[i ? i : 1];
        sizes[3] = k;
        return STATUS_SUCCESS;
    }
    const ULONG u = rate / 1000;
    sizes[0] = u * t[0];
    sizes[1] = u * t[7];
    sizes[2] = u * t[i];
    sizes[3] = 1;
    return STATUS_SUCCESS;
}
