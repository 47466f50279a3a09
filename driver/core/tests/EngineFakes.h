// Test objects for the stream engines: terminals, a terminal type control and a recording block processor.
#pragma once

#include "driver/core/EngineInterfaces.h"
#include "driver/core/StreamEngine.h"
#include "driver/core/UsbDevice.h"

#include <xmmintrin.h>

#include <cstring>
#include <functional>
#include <vector>

namespace enginetest {

inline constexpr ULONG kFakeTag = 'kaFT';

// An audio object that also answers one interface, Face under faceId; every face's IUnknown is the object's.
template <class Face, const GUID& faceId>
class CFakeFaceObject : public CAudioObject, public Face
{
public:
    using CAudioObject::CAudioObject;
    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, faceId))
            return AnswerQuery(static_cast<Face*>(this), object);
        return CAudioObject::NonDelegatingQueryInterface(iid, object);
    }
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override { return CAudioObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return CAudioObject::AddRef(); }
    ULONG Release() override { return CAudioObject::Release(); }
};

// An input or output terminal with a pin kind and optional jacks.
class CFakeTerminal : public CFakeFaceObject<ITerminalInfo, IID_ITerminalInfo>
{
public:
    CFakeTerminal(ULONG id, ULONG kind, ULONG pinKind, std::vector<ULONG> connected = {})
        : CFakeFaceObject(nullptr, id, kind), m_pinKind(pinKind), m_connected(std::move(connected))
    {}

    NTSTATUS GetPinKind(PULONG kind) override
    {
        *kind = m_pinKind;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetPinKindCount(PULONG count) override
    {
        *count = 1;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetPinKinds(PULONG kinds) override
    {
        *kinds = m_pinKind;
        return STATUS_SUCCESS;
    }
    NTSTATUS SetPinKind(ULONG) override { return STATUS_INVALID_PARAMETER; }
    NTSTATUS GetJackCount(PULONG count, ULONG) override
    {
        *count = static_cast<ULONG>(m_connected.size());
        return STATUS_SUCCESS;
    }
    NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG) override
    {
        if (!records || size == 0 || m_connected.empty())
            return STATUS_INVALID_PARAMETER;
        std::vector<JackRecord> all(m_connected.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i].Connected = m_connected[i];
        memcpy(records, all.data(), std::min<size_t>(size, all.size() * sizeof(JackRecord)));
        return STATUS_SUCCESS;
    }
    NTSTATUS GetPinInfo(EndpointRecord*) override { return STATUS_NOT_IMPLEMENTED; }

    ULONG m_pinKind;
    std::vector<ULONG> m_connected;
};

class CFakeTypeControl : public CFakeFaceObject<ITerminalTypeSelect, IID_ITerminalTypeSelect>
{
public:
    CFakeTypeControl(ULONG id, ULONG type) : CFakeFaceObject(nullptr, id, AudioObjectKindTerminalType), m_type(type) {}

    NTSTATUS GetCurrentType(PULONG type) override
    {
        *type = m_type;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetTypeCount(PULONG count) override
    {
        *count = 1;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetTypes(PULONG types) override
    {
        *types = m_type;
        return STATUS_SUCCESS;
    }
    NTSTATUS SelectType(ULONG) override { return STATUS_SUCCESS; }
    BOOLEAN IsTypeChanged() override { return FALSE; }
    NTSTATUS ClearTypeChanged() override { return STATUS_SUCCESS; }
    NTSTATUS AddListener(IChannelControl*) override { return STATUS_SUCCESS; }
    NTSTATUS InitTypes(ULONG, ULONG, PULONG) override { return STATUS_SUCCESS; }

    ULONG m_type;
};

// A processor that records each call and applies a gain to PCM channel data.
class CRecordingProcessor : public CFakeFaceObject<IDspProcessor, IID_IDspProcessor>
{
public:
    explicit CRecordingProcessor(ULONG id) : CFakeFaceObject(nullptr, id, 23) {}

    NTSTATUS Reserved1() override { return STATUS_SUCCESS; }
    NTSTATUS Reserved2() override { return STATUS_SUCCESS; }
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE format) override
    {
        formats.push_back(*format);
        return setFormatStatus;
    }
    NTSTATUS Reset() override { return STATUS_SUCCESS; }
    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override
    {
        chunks.push_back(frames);
        dataSeen.push_back(data);
        controlWords.push_back(_mm_getcsr());
        if (CStreamEngine::SampleTag(*format) == WAVE_FORMAT_PCM && frames)
            firstSample = static_cast<float**>(data)[0][0];
        if (format->Format.nChannels && gain != 1.0f && CStreamEngine::SampleTag(*format) == WAVE_FORMAT_PCM) {
            auto** channels = static_cast<float**>(data);
            for (ULONG c = 0; c < format->Format.nChannels; ++c)
                for (ULONG f = 0; f < frames; ++f)
                    channels[c][f] *= gain;
        }
        return processStatus;
    }
    NTSTATUS Stop() override
    {
        ++stops;
        return STATUS_SUCCESS;
    }

    float gain = 1.0f;
    float firstSample = 0.0f;
    NTSTATUS processStatus = STATUS_SUCCESS;
    NTSTATUS setFormatStatus = STATUS_SUCCESS;
    int stops = 0;
    std::vector<ULONG> chunks;
    std::vector<PVOID> dataSeen;
    std::vector<unsigned> controlWords;
    std::vector<WAVEFORMATEXTENSIBLE> formats;
};

// Makes an object with its creation reference.
template <typename T, typename... Args>
T* Make(Args&&... args)
{
    T* object = new (NonPagedPool, kFakeTag) T(std::forward<Args>(args)...);
    object->AddRef();
    return object;
}

// A PCM (tag 1) or float (tag 3) extensible format.
inline WAVEFORMATEXTENSIBLE Format(USHORT channels, ULONG rate, USHORT bits, USHORT tag = WAVE_FORMAT_PCM)
{
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = channels;
    format.Format.nSamplesPerSec = rate;
    format.Format.wBitsPerSample = bits;
    format.Format.nBlockAlign = static_cast<USHORT>(channels * bits / 8);
    format.Format.nAvgBytesPerSec = rate * format.Format.nBlockAlign;
    format.Format.cbSize = 22;
    format.Samples.wValidBitsPerSample = bits;
    format.dwChannelMask = channels == 2 ? 3 : 0x3F;
    format.SubFormat = {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    return format;
}

// An extensible format with its own valid bits: PCM, or with dsd the chip maker's one-bit sub-format.
inline WAVEFORMATEXTENSIBLE AsioFormat(USHORT channels, ULONG rate, USHORT bits, USHORT valid, bool dsd = false)
{
    WAVEFORMATEXTENSIBLE format = Format(channels, rate, bits);
    format.Samples.wValidBitsPerSample = valid;
    if (dsd)
        format.SubFormat.Data1 = ChipVendorId;
    return format;
}

}  // namespace enginetest
