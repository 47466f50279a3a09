// CUac1HidRenderEngine: register 0 per stream, and the format list per output type.
#include "driver/hidreg/Uac1HidRenderEngine.h"

namespace {

const USHORT kTagPcm = 0x0001;
const USHORT kTagDolbyDigital = 0x0092;  // IEC 61937 Dolby Digital
const ULONG kHighRate = 96000;

struct RateField
{
    ULONG Rate;
    ULONG Value;
};
const RateField kRateFields[] = {{44100, 0x0000}, {48000, 0x2000}, {96000, 0x6000}};

bool Matches(const WAVEFORMATEXTENSIBLE& format, USHORT tag, ULONG rate)
{
    return CStreamEngine::SampleTag(format) == tag && (rate == 0 || format.Format.nSamplesPerSec == rate);
}

WAVEFORMATEXTENSIBLE StereoFormat(USHORT tag, ULONG rate)
{
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = 2;
    format.Format.nSamplesPerSec = rate;
    format.Format.wBitsPerSample = 16;
    format.Format.nBlockAlign = 4;
    format.Format.nAvgBytesPerSec = rate * 4;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = 16;
    format.dwChannelMask = 0x3;
    format.SubFormat = {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    return format;
}

}  // namespace

CUac1HidRenderEngine::CUac1HidRenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId)
    : CUac1RenderEngine(outer, interfaceNumber, terminalId)
{}

NTSTATUS CUac1HidRenderEngine::Init(ULONG capture, PUNKNOWN hal, IDeviceRegisterWriter* writer)
{
    NTSTATUS status = CCyclicStreamEngine::Init(capture, hal);
    if (NT_SUCCESS(status))
        m_writer = writer;
    return status;
}

NTSTATUS CUac1HidRenderEngine::AllocateTransfers(CyclicClient* client, PULONG startFrame)
{
    NTSTATUS status = CUac1RenderEngine::AllocateTransfers(client, startFrame);
    if (!NT_SUCCESS(status) || !m_writer)
        return status;
    // The device learns the stream from register 0; a refused write leaves the stream as it is.
    const WAVEFORMATEXTENSIBLE& format = client->Format;
    for (const RateField& field : kRateFields)
        if (field.Rate == format.Format.nSamplesPerSec)
            m_writer->WriteDeviceRegister(kHidStreamRegister, field.Value, kHidRateMask);
    const bool pcm = SampleTag(format) == kTagPcm;
    m_writer->WriteDeviceRegister(kHidStreamRegister, pcm ? 0 : 2, kHidNonPcmMask);
    return status;
}

void CUac1HidRenderEngine::RemoveFormats(USHORT tag, ULONG rate, bool withSettings)
{
    for (CObjectList* list : {m_formats, m_stereoFormats}) {
        if (!list)
            continue;
        for (CObjectListNode* position = list->GetHeadPosition(); position;) {
            CObjectListNode* next = position->Next;
            auto* format = static_cast<WAVEFORMATEXTENSIBLE*>(position->Data);
            if (Matches(*format, tag, rate)) {
                list->RemoveAt(position);
                ExFreePoolWithTag(format, kStreamEngineTag);
            }
            position = next;
        }
    }
    if (!withSettings || !m_altSettings)
        return;
    for (CObjectListNode* position = m_altSettings->GetHeadPosition(); position;) {
        CObjectListNode* next = position->Next;
        auto* entry = static_cast<AltSettingEntry*>(position->Data);
        if (Matches(entry->Format, tag, rate)) {
            m_altSettings->RemoveAt(position);
            ExFreePoolWithTag(entry, kCyclicTag);
        }
        position = next;
    }
}

NTSTATUS CUac1HidRenderEngine::OfferFormat(USHORT tag, ULONG rate, UCHAR setting)
{
    const WAVEFORMATEXTENSIBLE format = StereoFormat(tag, rate);
    UCHAR listed = 0;
    // Every installation offers the format again: its table entry is made once.
    if (NT_SUCCESS(FindAlternateSetting(&format, &listed)))
        return AddFormat(&format);
    return AddFormatWithAltSetting(&format, setting);
}

NTSTATUS CUac1HidRenderEngine::SetName(PCWSTR name)
{
    NTSTATUS status = CUac1RenderEngine::SetName(name);
    if (!NT_SUCCESS(status))
        return status;
    const ULONG type = GetEndpointType();
    if (type != EndpointTypeSpeakers && type != EndpointTypeHeadphones && type != EndpointTypeSpdif)
        return status;
    RemoveFormats(kTagDolbyDigital, 0, true);
    RemoveFormats(kTagPcm, kHighRate, false);
    if (type == EndpointTypeSpdif) {
        OfferFormat(kTagDolbyDigital, 44100, 2);
        OfferFormat(kTagDolbyDigital, 48000, 2);
        OfferFormat(kTagDolbyDigital, kHighRate, 5);
    }
    if (type == EndpointTypeHeadphones || type == EndpointTypeSpdif)
        OfferFormat(kTagPcm, kHighRate, 5);
    return status;
}
