// CMiniportWaveCyclic: the filter description, data ranges, intersection, format validation, streams and the
// endpoint record property.
#include "driver/filters/MiniportWaveCyclic.h"

#include "driver/core/DeviceExtension.h"
#include "driver/filters/MiniportWaveCyclicStream.h"

#include <cstring>
#include <new>

namespace {

// Sizes of a data format and what follows it.
const ULONG kDataFormatBytes = sizeof(KSDATAFORMAT);                   // 64
const ULONG kAudioRangeBytes = sizeof(KSDATARANGE_AUDIO);              // 88
const ULONG kResultBytes = sizeof(KSDATAFORMAT_WAVEFORMATEXTENSIBLE);  // 104
const ULONG kDirectSoundDescriptionBytes = 8;                          // before the wave format of a 90/96-byte form
const ULONG kEndpointRecordBytes = sizeof(EndpointRecord);             // 32

// Where a format's wave format starts, by the format's size and attribute flag; 0 for a layout not taken.
ULONG WaveFormatOffset(ULONG formatSize, bool attributes)
{
    struct Layout
    {
        ULONG formatSize;
        bool attributes;
        ULONG offset;
    };
    static const Layout kLayouts[] = {
        {82, false, kDataFormatBytes},
        {104, false, kDataFormatBytes},
        {90, false, kDataFormatBytes + kDirectSoundDescriptionBytes},
        {88, true, kDataFormatBytes},
        {104, true, kDataFormatBytes},
        {96, true, kDataFormatBytes + kDirectSoundDescriptionBytes},
    };
    for (const Layout& layout : kLayouts)
        if (layout.formatSize == formatSize && layout.attributes == attributes)
            return layout.offset;
    return 0;
}

const PCPROPERTY_ITEM kFilterProperties[] = {
    {&KSPROPSETID_PrivateAudio, 1, PCPROPERTY_ITEM_FLAG_GET, CMiniportWaveCyclic::PropertyEndpointRecord},
};
const PCAUTOMATION_TABLE kFilterAutomation = {sizeof(PCPROPERTY_ITEM),
                                              sizeof(kFilterProperties) / sizeof(kFilterProperties[0]),
                                              kFilterProperties,
                                              0,
                                              0,
                                              nullptr,
                                              0,
                                              0,
                                              nullptr,
                                              0};

}  // namespace

NTSTATUS CreateMiniportWaveCyclic(PUNKNOWN* unknown, REFCLSID, PUNKNOWN outer, POOL_TYPE poolType, ULONG endpointIndex)
{
    if (!unknown)
        return STATUS_INVALID_PARAMETER;
    *unknown = nullptr;
    auto* miniport = new (poolType, kWaveMiniportTag) CMiniportWaveCyclic(outer, endpointIndex);
    if (!miniport)
        return STATUS_INSUFFICIENT_RESOURCES;
    *unknown = miniport->NonDelegatingUnknown();
    (*unknown)->AddRef();
    return STATUS_SUCCESS;
}

CMiniportWaveCyclic::CMiniportWaveCyclic(PUNKNOWN outer, ULONG endpointIndex)
    : CUnknown(outer), m_endpointIndex(endpointIndex)
{
    KeInitializeEvent(&m_noStreamEvent, NotificationEvent, TRUE);
}

CMiniportWaveCyclic::~CMiniportWaveCyclic()
{
    PAGED_CODE();
    PKMUTEX mutex = m_hal ? GetExtensionMutex(m_hal->GetDevice()) : nullptr;
    if (mutex)
        KeWaitForSingleObject(mutex, Executive, KernelMode, FALSE, nullptr);
    if (m_hal)
        KeWaitForSingleObject(&m_noStreamEvent, Executive, KernelMode, FALSE, nullptr);
    ReleaseAll();
    if (mutex)
        KeReleaseMutex(mutex, FALSE);
}

NTSTATUS CMiniportWaveCyclic::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IMiniport) || IsEqualGUID(iid, IID_IMiniportWaveCyclic))
        return AnswerQuery(static_cast<IMiniportWaveCyclic*>(this), object);
    if (IsEqualGUID(iid, IID_ISubdeviceInfo))
        return AnswerQuery(static_cast<ISubdeviceInfo*>(this), object);
    if (IsEqualGUID(iid, IID_IPowerNotify))
        return AnswerQuery(static_cast<IPowerNotify*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CMiniportWaveCyclic::ReleaseAll()
{
    if (m_port)
        m_port->Release();
    m_port = nullptr;
    FreeTables();
    if (m_engine)
        m_engine->Release();
    m_engine = nullptr;
    if (m_hal)
        m_hal->Release();
    m_hal = nullptr;
    m_name.Reset();
}

void CMiniportWaveCyclic::FreeTables()
{
    m_filter.Reset();
    m_pins.Reset();
    m_node.Reset();
    m_connections.Reset();
    m_categories.Reset();
    m_interface.Reset();
    m_bridgeRange.Reset();
    m_bridgeRangePointer.Reset();
    m_ranges.Reset();
    m_rangePointers.Reset();
    m_rangeCount = 0;
}

NTSTATUS CMiniportWaveCyclic::Init(PUNKNOWN unknownAdapter, PRESOURCELIST, PPORTWAVECYCLIC port)
{
    PAGED_CODE();
    if (!port)
        return STATUS_INVALID_PARAMETER;
    m_port = port;
    m_port->AddRef();
    m_devicePowerState = PowerDeviceD0;
    NTSTATUS status = unknownAdapter ? unknownAdapter->QueryInterface(IID_IAudioHal, reinterpret_cast<PVOID*>(&m_hal))
                                     : STATUS_INVALID_PARAMETER;
    if (NT_SUCCESS(status))
        status = m_hal->GetStreamEngine(m_endpointIndex, &m_engine);
    if (NT_SUCCESS(status))
        m_engine->AddRef();
    if (NT_SUCCESS(status))
        status = BuildDataRanges();
    if (NT_SUCCESS(status))
        status = BuildFilterDescriptor();
    if (NT_SUCCESS(status))
        status = BuildName();
    if (!NT_SUCCESS(status))
        ReleaseAll();
    return status;
}

NTSTATUS CMiniportWaveCyclic::BuildDataRanges()
{
    const ULONG formats = m_engine->GetFormatCount();
    if (!m_ranges.AllocateZeroed(PagedPool, formats, kWaveMiniportTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG count = 0;
    for (ULONG i = 0; i < formats; ++i) {
        WAVEFORMATEXTENSIBLE format = {};
        if (!NT_SUCCESS(m_engine->GetFormat(i, &format))
            || IsEqualGUID(format.SubFormat, KSDATAFORMAT_SUBTYPE_CHIP_DSD))
            continue;
        const ULONG channels = format.Format.nChannels;
        const ULONG bits = format.Samples.wValidBitsPerSample;
        const ULONG rate = format.Format.nSamplesPerSec;
        KSDATARANGE_AUDIO* range = nullptr;
        for (ULONG r = 0; r < count && !range; ++r)
            if (IsEqualGUID(m_ranges[r].DataRange.SubFormat, format.SubFormat))
                range = &m_ranges[r];
        if (!range) {
            range = &m_ranges[count++];
            range->DataRange.FormatSize = kAudioRangeBytes;
            range->DataRange.MajorFormat = KSDATAFORMAT_TYPE_AUDIO;
            range->DataRange.SubFormat = format.SubFormat;
            range->DataRange.Specifier = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
            range->MaximumChannels = channels;
            range->MinimumBitsPerSample = range->MaximumBitsPerSample = bits;
            range->MinimumSampleFrequency = range->MaximumSampleFrequency = rate;
            continue;
        }
        range->MaximumChannels = channels > range->MaximumChannels ? channels : range->MaximumChannels;
        range->MinimumBitsPerSample = bits < range->MinimumBitsPerSample ? bits : range->MinimumBitsPerSample;
        range->MaximumBitsPerSample = bits > range->MaximumBitsPerSample ? bits : range->MaximumBitsPerSample;
        range->MinimumSampleFrequency = rate < range->MinimumSampleFrequency ? rate : range->MinimumSampleFrequency;
        range->MaximumSampleFrequency = rate > range->MaximumSampleFrequency ? rate : range->MaximumSampleFrequency;
    }
    ULONG pcm = count;
    for (ULONG r = 0; r < count && pcm == count; ++r)
        if (IsEqualGUID(m_ranges[r].DataRange.SubFormat, KSDATAFORMAT_SUBTYPE_PCM))
            pcm = r;
    if (pcm == count)
        return STATUS_INSUFFICIENT_RESOURCES;
    if (pcm != 0) {
        KSDATARANGE_AUDIO first = m_ranges[0];
        m_ranges[0] = m_ranges[pcm];
        m_ranges[pcm] = first;
    }
    if (!m_rangePointers.Allocate(PagedPool, count, kWaveMiniportTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG r = 0; r < count; ++r)
        m_rangePointers[r] = &m_ranges[r].DataRange;
    m_rangeCount = count;
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportWaveCyclic::BuildFilterDescriptor()
{
    const bool capture = m_engine->IsCapture() != 0;
    if (!m_filter.AllocateZeroed(PagedPool, 1, kWaveMiniportTag)
        || !m_pins.AllocateZeroed(PagedPool, 2, kWaveMiniportTag)
        || !m_node.AllocateZeroed(PagedPool, 1, kWaveMiniportTag)
        || !m_connections.AllocateZeroed(PagedPool, 2, kWaveMiniportTag)
        || !m_categories.Allocate(PagedPool, 3, kWaveMiniportTag)
        || !m_interface.AllocateZeroed(PagedPool, 1, kWaveMiniportTag)
        || !m_bridgeRange.AllocateZeroed(PagedPool, 1, kWaveMiniportTag)
        || !m_bridgeRangePointer.Allocate(PagedPool, 1, kWaveMiniportTag))
        return STATUS_INSUFFICIENT_RESOURCES;

    m_interface->Set = KSINTERFACESETID_Standard;
    m_interface->Id = KSINTERFACE_STANDARD_STREAMING;
    m_bridgeRange->FormatSize = kDataFormatBytes;
    m_bridgeRange->MajorFormat = KSDATAFORMAT_TYPE_AUDIO;
    m_bridgeRange->SubFormat = KSDATAFORMAT_SUBTYPE_ANALOG;
    m_bridgeRange->Specifier = KSDATAFORMAT_SPECIFIER_NONE;
    m_bridgeRangePointer[0] = m_bridgeRange.Get();

    // Pin 0: the streaming pin, one instance.
    PCPIN_DESCRIPTOR& streaming = m_pins[0];
    streaming.MaxGlobalInstanceCount = 1;
    streaming.MaxFilterInstanceCount = 1;
    streaming.MinFilterInstanceCount = 1;
    streaming.KsPinDescriptor.InterfacesCount = 1;
    streaming.KsPinDescriptor.Interfaces = m_interface.Get();
    streaming.KsPinDescriptor.DataRangesCount = m_rangeCount;
    streaming.KsPinDescriptor.DataRanges = m_rangePointers.Get();
    streaming.KsPinDescriptor.DataFlow = capture ? KSPIN_DATAFLOW_OUT : KSPIN_DATAFLOW_IN;
    streaming.KsPinDescriptor.Communication = KSPIN_COMMUNICATION_SINK;
    streaming.KsPinDescriptor.Category = &KSCATEGORY_AUDIO;
    // Pin 1: the bridge to the topology filter.
    PCPIN_DESCRIPTOR& bridge = m_pins[1];
    bridge.KsPinDescriptor.DataRangesCount = 1;
    bridge.KsPinDescriptor.DataRanges = m_bridgeRangePointer.Get();
    bridge.KsPinDescriptor.DataFlow = capture ? KSPIN_DATAFLOW_IN : KSPIN_DATAFLOW_OUT;
    bridge.KsPinDescriptor.Communication = KSPIN_COMMUNICATION_NONE;
    bridge.KsPinDescriptor.Category = &KSCATEGORY_AUDIO;

    m_node->Type = capture ? &KSNODETYPE_ADC : &KSNODETYPE_DAC;

    // Render: pin 0 -> DAC -> pin 1. Capture: pin 1 -> ADC -> pin 0.
    const ULONG source = capture ? 1 : 0;
    const ULONG sink = capture ? 0 : 1;
    m_connections[0] = {PCFILTER_NODE, source, 0, KSNODEPIN_STANDARD_IN};
    m_connections[1] = {0, KSNODEPIN_STANDARD_OUT, PCFILTER_NODE, sink};

    m_categories[0] = KSCATEGORY_AUDIO;
    m_categories[1] = capture ? KSCATEGORY_CAPTURE : KSCATEGORY_RENDER;
    m_categories[2] = GUID_ENUM_PRIVATE_INTERFACE;

    PCFILTER_DESCRIPTOR& filter = m_filter[0];
    filter.Version = 0;
    filter.AutomationTable = &kFilterAutomation;
    filter.PinSize = sizeof(PCPIN_DESCRIPTOR);
    filter.PinCount = 2;
    filter.Pins = m_pins.Get();
    filter.NodeSize = sizeof(PCNODE_DESCRIPTOR);
    filter.NodeCount = 1;
    filter.Nodes = m_node.Get();
    filter.ConnectionCount = 2;
    filter.Connections = m_connections.Get();
    filter.CategoryCount = 3;
    filter.Categories = m_categories.Get();
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportWaveCyclic::BuildName()
{
    // The engine writes up to 100 characters; its names are at most 50.
    CPoolBuffer<WCHAR> engineName;
    if (!engineName.AllocateZeroed(PagedPool, 2 * kEngineNameChars + 1, kWaveMiniportTag)
        || !m_name.AllocateZeroed(PagedPool, kEngineNameChars + 1, kWaveMiniportTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    m_engine->GetName(engineName.Get());
    engineName[2 * kEngineNameChars] = 0;
    static const WCHAR kSuffix[] = L"Wave";
    ULONG at = 0;
    for (const WCHAR* part : {static_cast<const WCHAR*>(engineName.Get()), kSuffix})
        for (const WCHAR* c = part; *c && at < kEngineNameChars; ++c)
            m_name[at++] = *c;
    m_name[at] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportWaveCyclic::GetDescription(PPCFILTER_DESCRIPTOR* description)
{
    if (!description)
        return STATUS_INVALID_PARAMETER;
    *description = m_filter.Get();
    return m_filter ? STATUS_SUCCESS : STATUS_DEVICE_CONFIGURATION_ERROR;
}

bool CMiniportWaveCyclic::FindEngineFormat(ULONG channels, ULONG rate, ULONG validBits, const GUID& subFormat,
                                           WAVEFORMATEXTENSIBLE* format)
{
    const ULONG count = m_engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE candidate = {};
        if (NT_SUCCESS(m_engine->GetFormat(i, &candidate)) && candidate.Format.nChannels == channels
            && candidate.Format.nSamplesPerSec == rate && candidate.Samples.wValidBitsPerSample == validBits
            && IsEqualGUID(candidate.SubFormat, subFormat)) {
            *format = candidate;
            return true;
        }
    }
    return false;
}

bool CMiniportWaveCyclic::EngineHasSubFormat(const GUID& subFormat)
{
    const ULONG count = m_engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE candidate = {};
        if (NT_SUCCESS(m_engine->GetFormat(i, &candidate)) && IsEqualGUID(candidate.SubFormat, subFormat))
            return true;
    }
    return false;
}

NTSTATUS CMiniportWaveCyclic::DataRangeIntersection(ULONG, PKSDATARANGE dataRange, PKSDATARANGE matchingDataRange,
                                                    ULONG outputBufferLength, PVOID resultantFormat,
                                                    PULONG resultantFormatLength)
{
    PAGED_CODE();
    if (!dataRange || !matchingDataRange || !resultantFormatLength || !m_engine)
        return STATUS_INVALID_PARAMETER;
    // The client's range is read only as far as its size says; our own bridge range has no audio fields.
    if (dataRange->FormatSize < kDataFormatBytes)
        return STATUS_INVALID_PARAMETER;
    if (matchingDataRange->FormatSize < kAudioRangeBytes)
        return STATUS_NO_MATCH;
    if (!IsEqualGUID(dataRange->MajorFormat, KSDATAFORMAT_TYPE_AUDIO) || !EngineHasSubFormat(dataRange->SubFormat))
        return STATUS_NO_MATCH;
    const bool wildcard = IsEqualGUID(dataRange->Specifier, KSDATAFORMAT_SPECIFIER_WILDCARD);
    if (!wildcard && IsEqualGUID(dataRange->Specifier, KSDATAFORMAT_SPECIFIER_DSOUND))
        return STATUS_NOT_SUPPORTED;
    // Every other specifier is read for its audio fields.
    if (!wildcard && dataRange->FormatSize < kAudioRangeBytes)
        return STATUS_INVALID_PARAMETER;
    if (outputBufferLength == 0) {
        *resultantFormatLength = kResultBytes;
        return STATUS_BUFFER_OVERFLOW;
    }
    if (outputBufferLength < kResultBytes)
        return STATUS_BUFFER_TOO_SMALL;
    const auto* own = reinterpret_cast<const KSDATARANGE_AUDIO*>(matchingDataRange);
    KSDATAFORMAT header;
    ULONG channels, rate, bits;
    GUID subFormat;
    if (wildcard) {
        header = own->DataRange;
        channels = own->MaximumChannels;
        rate = own->MaximumSampleFrequency;
        bits = own->MaximumBitsPerSample;
        subFormat = own->DataRange.SubFormat;
    } else {
        const auto* client = reinterpret_cast<const KSDATARANGE_AUDIO*>(dataRange);
        if (client->MinimumSampleFrequency > own->MaximumSampleFrequency
            || client->MaximumSampleFrequency < own->MinimumSampleFrequency
            || client->MinimumBitsPerSample > own->MaximumBitsPerSample
            || client->MaximumBitsPerSample < own->MinimumBitsPerSample)
            return STATUS_NO_MATCH;
        header = client->DataRange;
        header.Specifier = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
        channels = client->MaximumChannels < own->MaximumChannels ? client->MaximumChannels : own->MaximumChannels;
        rate = client->MaximumSampleFrequency < own->MaximumSampleFrequency ? client->MaximumSampleFrequency
                                                                            : own->MaximumSampleFrequency;
        bits = client->MaximumBitsPerSample < own->MaximumBitsPerSample ? client->MaximumBitsPerSample
                                                                        : own->MaximumBitsPerSample;
        subFormat = client->DataRange.SubFormat;
    }
    if (!resultantFormat)
        return STATUS_INVALID_PARAMETER;
    KSDATAFORMAT_WAVEFORMATEXTENSIBLE result = {};
    result.DataFormat = header;
    if (!FindEngineFormat(channels, rate, bits, subFormat, &result.WaveFormatExt))
        return STATUS_NO_MATCH;
    result.DataFormat.FormatSize = kResultBytes;
    result.DataFormat.SampleSize = wildcard ? 0 : result.WaveFormatExt.Format.nBlockAlign;
    memcpy(resultantFormat, &result, kResultBytes);
    *resultantFormatLength = kResultBytes;
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportWaveCyclic::ValidateFormat(PKSDATAFORMAT dataFormat, PWAVEFORMATEX* wave)
{
    if (!dataFormat || dataFormat->FormatSize < 82 || !IsEqualGUID(dataFormat->MajorFormat, KSDATAFORMAT_TYPE_AUDIO))
        return STATUS_INVALID_PARAMETER;
    const ULONG offset =
        WaveFormatOffset(dataFormat->FormatSize, (dataFormat->Flags & KSDATAFORMAT_BIT_ATTRIBUTES) != 0);
    if (offset == 0)
        return STATUS_INVALID_PARAMETER;
    auto* format = reinterpret_cast<PWAVEFORMATEX>(reinterpret_cast<PUCHAR>(dataFormat) + offset);
    // The wave format and its cbSize bytes lie inside the format.
    if (ULONGLONG(offset) + sizeof(WAVEFORMATEX) + format->cbSize > dataFormat->FormatSize)
        return STATUS_INVALID_PARAMETER;
    if (wave)
        *wave = format;
    if (!m_engine)
        return STATUS_INVALID_PARAMETER;
    return NT_SUCCESS(m_engine->IsFormatSupported(reinterpret_cast<PWAVEFORMATEXTENSIBLE>(format)))
        ? STATUS_SUCCESS
        : STATUS_INVALID_PARAMETER;
}

NTSTATUS CMiniportWaveCyclic::NewStream(IMiniportWaveCyclicStream** stream, PUNKNOWN outer, POOL_TYPE, ULONG pin,
                                        BOOLEAN capture, PKSDATAFORMAT dataFormat, IDmaChannel** dmaChannel,
                                        IServiceGroup** serviceGroup)
{
    PAGED_CODE();
    if (!stream || !dmaChannel || !serviceGroup)
        return STATUS_INVALID_PARAMETER;
    *stream = nullptr;
    *dmaChannel = nullptr;
    *serviceGroup = nullptr;
    if (m_streamOpen)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = ValidateFormat(dataFormat, nullptr);
    if (!NT_SUCCESS(status))
        return status;
    auto* object = new (NonPagedPool, kWaveMiniportTag) CMiniportWaveCyclicStream(outer);
    if (!object)
        return STATUS_INSUFFICIENT_RESOURCES;
    object->NonDelegatingAddRef();  // the creation reference
    status = object->Init(this, pin, capture, dataFormat, m_engine, serviceGroup, m_hal);
    if (NT_SUCCESS(status)) {
        *stream = static_cast<IMiniportWaveCyclicStream*>(object);
        (*stream)->AddRef();
        *dmaChannel = static_cast<IDmaChannel*>(object);
        (*dmaChannel)->AddRef();
    }
    object->NonDelegatingRelease();
    return status;
}

void CMiniportWaveCyclic::StreamCreated()
{
    if (InterlockedIncrement(&m_streamCount) == 1)
        KeClearEvent(&m_noStreamEvent);
}

void CMiniportWaveCyclic::StreamDestroyed()
{
    if (InterlockedDecrement(&m_streamCount) == 0)
        KeSetEvent(&m_noStreamEvent, IO_NO_INCREMENT, FALSE);
}

NTSTATUS CMiniportWaveCyclic::LookupNodeIndex(PULONG index)
{
    if (!index || !m_engine)
        return STATUS_SUCCESS;
    const ULONG wantedKind = m_engine->IsCapture() ? AudioObjectKindOutputTerminal : AudioObjectKindInputTerminal;
    const ULONG count = m_engine->GetTerminalCount();
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* terminal = nullptr;
        if (!NT_SUCCESS(m_engine->GetTerminal(i, &terminal)) || !terminal || terminal->GetKind() != wantedKind)
            continue;
        CRef<ITerminalInfo> info;
        ULONG pinKind = 1;
        if (NT_SUCCESS(QueryFace(terminal, IID_ITerminalInfo, info)) && NT_SUCCESS(info->GetPinKind(&pinKind))
            && pinKind == 0)
            *index = terminal->GetId();
    }
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportWaveCyclic::GetSubdeviceName(PCWSTR* name)
{
    if (!name)
        return STATUS_INVALID_PARAMETER;
    *name = m_name.Get();
    return STATUS_SUCCESS;
}

void CMiniportWaveCyclic::PowerChangeNotify(POWER_STATE powerState)
{
    const ULONG state = powerState.DeviceState;
    if (state != m_devicePowerState && state >= PowerDeviceD0 && state <= PowerDeviceD3)
        m_devicePowerState = state;
}

NTSTATUS CMiniportWaveCyclic::PropertyEndpointRecord(PPCPROPERTY_REQUEST request)
{
    if (!request || !request->PropertyItem || !IsEqualGUID(*request->PropertyItem->Set, KSPROPSETID_PrivateAudio)
        || request->PropertyItem->Id != 1 || !(request->Verb & KSPROPERTY_TYPE_GET) || !request->Value
        || request->ValueSize < kEndpointRecordBytes || !request->MajorTarget)
        return STATUS_INVALID_DEVICE_REQUEST;
    auto* miniport = static_cast<CMiniportWaveCyclic*>(static_cast<IMiniportWaveCyclic*>(request->MajorTarget));
    if (!miniport->m_hal)
        return STATUS_INVALID_DEVICE_REQUEST;
    NTSTATUS status =
        miniport->m_hal->GetEndpointInfo(miniport->m_endpointIndex, static_cast<EndpointRecord*>(request->Value));
    if (NT_SUCCESS(status))
        request->ValueSize = kEndpointRecordBytes;
    return status;
}
