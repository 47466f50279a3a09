// The generic controls.
#include "driver/audioclass/Controls.h"

#include "driver/audioclass/Answers.h"
#include "driver/kit/Kit.h"

namespace {

// The planar path runs over at most this many channel pointers.
constexpr ULONG kMaxPlanarChannels = 8;

CObjectList* NewList(ULONG tag)
{
    auto* list = static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CObjectList), tag));
    return list ? list->Init() : nullptr;
}

// Adds a referenced listener, creating the list on first use.
NTSTATUS AddListenerTo(CObjectList*& list, ULONG tag, IUnknown* listener)
{
    if (!listener)
        return STATUS_INVALID_PARAMETER;
    if (!list && !(list = NewList(tag)))
        return STATUS_INSUFFICIENT_RESOURCES;
    return AddReferenced(list, listener);
}

// Calls call with every listener (a Face) in list order; stops at the first failure and returns it.
template <class Face, class Call>
NTSTATUS CallListeners(CObjectList* list, Call call)
{
    if (!list)
        return STATUS_SUCCESS;
    CObjectListNode* position = list->GetHeadPosition();
    PVOID data = nullptr;
    while (list->GetNext(&position, &data)) {
        const NTSTATUS status = call(static_cast<Face*>(data));
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

// A zeroed cache of channel count + 1 values in place of the control's old one, once setSource (the control's
// source id) succeeded; the old cache stays when either step fails.
template <class Value, class SetSource>
NTSTATUS ReplaceChannelValues(CPoolBuffer<Value>& values, ULONG& count, ULONG channelCount, POOL_TYPE pool, ULONG tag,
                              SetSource setSource)
{
    if (channelCount >= 0xFFFF)
        return STATUS_INSUFFICIENT_RESOURCES;
    CPoolBuffer<Value> fresh;
    if (!fresh.AllocateZeroed(pool, ULONGLONG{channelCount} + 1, tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    const NTSTATUS status = setSource();
    if (!NT_SUCCESS(status))
        return status;
    values = static_cast<CPoolBuffer<Value>&&>(fresh);
    count = channelCount;
    return STATUS_SUCCESS;
}

}  // namespace

ULONG LimitChannelsForOutputType(ULONG channels, ULONG outputType)
{
    if (outputType == 0 || outputType == 1 || outputType == 4 || outputType == 6)
        return channels;
    return channels < 2 ? channels : 2;
}

// ---- CBooleanControl ----

NTSTATUS CBooleanControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IBooleanControl))
        return AnswerQuery(static_cast<IBooleanControl*>(this), object);
    if (IsEqualGUID(iid, IID_IChannelControl))
        return AnswerQuery(static_cast<IChannelControl*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CBooleanControl::Get(ULONG channel, PUCHAR value)
{
    PAGED_CODE();
    if (channel >= m_channelCount || !value || !m_values)
        return STATUS_INVALID_PARAMETER;
    *value = m_values[channel];
    return STATUS_SUCCESS;
}

NTSTATUS CBooleanControl::Set(ULONG channel, UCHAR value)
{
    PAGED_CODE();
    if (channel >= m_channelCount || !m_values)
        return STATUS_INVALID_PARAMETER;
    m_values[channel] = value;
    return STATUS_SUCCESS;
}

NTSTATUS CBooleanControl::GetChannelCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, LimitChannelsForOutputType(m_channelCount, m_outputType));
}

NTSTATUS CBooleanControl::InitChannels(ULONG sourceId, ULONG channelCount)
{
    PAGED_CODE();
    return ReplaceChannelValues(m_values, m_channelCount, channelCount, NonPagedPoolNx, m_valuesTag,
                                [&] { return CAudioObject::SetSourceIds(1, &sourceId); });
}

NTSTATUS CBooleanControl::SetOutputType(ULONG outputType, PVOID)
{
    PAGED_CODE();
    m_outputType = outputType;
    return STATUS_SUCCESS;
}

// ---- CSoftMuteControl ----

NTSTATUS CSoftMuteControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IDspProcessor))
        return AnswerQuery(static_cast<IDspProcessor*>(this), object);
    return CBooleanControl::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CSoftMuteControl::InitChannels(ULONG sourceId, ULONG channelCount)
{
    PAGED_CODE();
    if (channelCount != 1)
        return STATUS_INSUFFICIENT_RESOURCES;
    return CBooleanControl::InitChannels(sourceId, channelCount);
}

NTSTATUS CSoftMuteControl::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames)
{
    if (!m_values || m_values[0] == 0 || !format || !data)
        return STATUS_SUCCESS;
    USHORT code = format->Format.wFormatTag;
    if (code == WAVE_FORMAT_EXTENSIBLE)
        code = static_cast<USHORT>(format->SubFormat.Data1 & 0xFFFF);
    if (code == WAVE_FORMAT_PCM) {
        auto** channels = static_cast<Kit32f**>(data);
        ULONG count = format->Format.nChannels;
        if (count > kMaxPlanarChannels)
            count = kMaxPlanarChannels;
        for (ULONG c = 0; c < count; ++c)
            if (channels[c])
                kitZero_32f(channels[c], static_cast<int>(frames));
    } else {
        RtlZeroMemory(data, static_cast<SIZE_T>(frames) * format->Format.nBlockAlign);
    }
    return STATUS_SUCCESS;
}

// ---- CLevelControl ----

NTSTATUS CLevelControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ILevelControl))
        return AnswerQuery(static_cast<ILevelControl*>(this), object);
    if (IsEqualGUID(iid, IID_IChannelControl))
        return AnswerQuery(static_cast<IChannelControl*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CLevelControl::Get(ULONG channel, PLONG value)
{
    PAGED_CODE();
    if (channel > m_channelCount || !value || !m_values)
        return STATUS_INVALID_PARAMETER;
    *value = m_values[channel];
    return STATUS_SUCCESS;
}

NTSTATUS CLevelControl::Set(ULONG channel, LONG value)
{
    PAGED_CODE();
    if (channel > m_channelCount || !m_values)
        return STATUS_INVALID_PARAMETER;
    m_values[channel] = value;
    return STATUS_SUCCESS;
}

NTSTATUS CLevelControl::GetRange(PLONG maximum, PLONG minimum, PLONG resolution)
{
    PAGED_CODE();
    if (!maximum || !minimum || !resolution)
        return STATUS_INVALID_PARAMETER;
    *maximum = m_maximum;
    *minimum = m_minimum;
    *resolution = m_resolution;
    return STATUS_SUCCESS;
}

NTSTATUS CLevelControl::GetChannelCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, LimitChannelsForOutputType(m_channelCount, m_outputType));
}

NTSTATUS CLevelControl::InitChannels(ULONG sourceId, ULONG channelCount, LONG maximum, LONG minimum, LONG resolution)
{
    PAGED_CODE();
    const NTSTATUS status = ReplaceChannelValues(m_values, m_channelCount, channelCount, PagedPool, kLevelTag,
                                                 [&] { return CAudioObject::SetSourceIds(1, &sourceId); });
    if (!NT_SUCCESS(status))
        return status;
    m_maximum = maximum;
    m_minimum = minimum;
    m_resolution = resolution;
    return STATUS_SUCCESS;
}

NTSTATUS CLevelControl::SetOutputType(ULONG outputType, PVOID)
{
    PAGED_CODE();
    m_outputType = outputType;
    return STATUS_SUCCESS;
}

// ---- CTerminalControl ----

NTSTATUS CTerminalControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ITerminalInfo))
        return AnswerQuery(static_cast<ITerminalInfo*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CTerminalControl::GetPinKind(PULONG kind)
{
    PAGED_CODE();
    return AnswerValue(kind, m_pinKind);
}

NTSTATUS CTerminalControl::GetPinKindCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, m_pinKindCount);
}

NTSTATUS CTerminalControl::GetPinKinds(PULONG kinds)
{
    PAGED_CODE();
    return AnswerList(kinds, m_pinKinds.Get(), m_pinKindCount);
}

NTSTATUS CTerminalControl::SetPinKind(ULONG kind)
{
    PAGED_CODE();
    for (ULONG i = 0; i < m_pinKindCount; ++i) {
        if (m_pinKinds[i] == kind) {
            m_pinKind = kind;
            return STATUS_SUCCESS;
        }
    }
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS CTerminalControl::GetJackCount(PULONG count, ULONG)
{
    PAGED_CODE();
    return AnswerValue(count, m_jackCount);
}

NTSTATUS CTerminalControl::GetJackDescriptions(ULONG size, JackRecord* records, ULONG)
{
    PAGED_CODE();
    if (!records || size == 0)
        return STATUS_INVALID_PARAMETER;
    m_jackLock.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (m_jacks && m_jackCount) {
        const ULONGLONG have = static_cast<ULONGLONG>(m_jackCount) * kJackRecordSize;
        RtlCopyMemory(records, m_jacks.Get(), static_cast<SIZE_T>(size < have ? size : have));
        status = STATUS_SUCCESS;
    }
    m_jackLock.Unlock();
    return status;
}

NTSTATUS CTerminalControl::GetPinInfo(EndpointRecord* record)
{
    PAGED_CODE();
    return AnswerValue(record, m_pinInfo);
}

NTSTATUS CTerminalControl::InitKindsAndJacks(ULONG kindCount, const ULONG* kinds, ULONG jackCount,
                                             const JackRecord* jacks)
{
    PAGED_CODE();
    if (kindCount < 1 || kindCount > 5 || !kinds || (jackCount && !jacks))
        return STATUS_INVALID_PARAMETER;
    CPoolBuffer<ULONG> kindArray;
    if (!kindArray.Allocate(PagedPool, kindCount, kTerminalTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    CPoolBuffer<JackRecord> jackArray;
    if (jackCount) {
        if (!jackArray.Allocate(PagedPool, jackCount, kTerminalTag))
            return STATUS_INSUFFICIENT_RESOURCES;
        RtlCopyMemory(jackArray.Get(), jacks, jackArray.Bytes());
    }
    RtlCopyMemory(kindArray.Get(), kinds, kindArray.Bytes());
    m_jackLock.Lock();
    m_pinKinds = static_cast<CPoolBuffer<ULONG>&&>(kindArray);
    m_pinKindCount = kindCount;
    m_pinKind = kinds[0];
    m_jacks = static_cast<CPoolBuffer<JackRecord>&&>(jackArray);
    m_jackCount = jackCount;
    m_jackLock.Unlock();
    return STATUS_SUCCESS;
}

NTSTATUS CInputTerminalControl::InitTerminal(ULONG kindCount, const ULONG* kinds, ULONG jackCount,
                                             const JackRecord* jacks)
{
    PAGED_CODE();
    const NTSTATUS status = InitKindsAndJacks(kindCount, kinds, jackCount, jacks);
    if (!NT_SUCCESS(status))
        return status;
    return CAudioObject::SetSourceIds(0, nullptr);
}

NTSTATUS COutputTerminalControl::InitTerminal(ULONG sourceId, ULONG kindCount, const ULONG* kinds, ULONG jackCount,
                                              const JackRecord* jacks)
{
    PAGED_CODE();
    const NTSTATUS status = InitKindsAndJacks(kindCount, kinds, jackCount, jacks);
    if (!NT_SUCCESS(status))
        return status;
    return CAudioObject::SetSourceIds(1, &sourceId);
}

// ---- CSumControl ----

NTSTATUS CSumControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ISumControl))
        return AnswerQuery(static_cast<ISumControl*>(this), object);
    if (IsEqualGUID(iid, IID_ITerminalInfo) && !m_bypassed) {
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    return CTerminalControl::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CSumControl::SetSourceIds(ULONG count, const ULONG* ids)
{
    PAGED_CODE();
    // A possible stereo-mix pin: one pin kind and one jack.
    const ULONG kind = PinKindStereoMix;
    JackRecord jack = {};
    jack.ChannelMapping = 3;
    jack.ConnectionType = 7;
    jack.GeoLocation = 14;
    jack.GenLocation = 1;
    jack.PortConnection = 1;
    jack.Connected = 1;
    InitKindsAndJacks(1, &kind, 1, &jack);
    const NTSTATUS status = CAudioObject::SetSourceIds(count, ids);
    if (NT_SUCCESS(status))
        m_inputCount = count;
    return STATUS_SUCCESS;
}

NTSTATUS CSumControl::SetBypass(BOOLEAN bypass)
{
    PAGED_CODE();
    m_bypassed = bypass;
    m_kind = bypass ? ControlKindInputTerminal : ControlKindSum;
    return STATUS_SUCCESS;
}

NTSTATUS CSumControl::SetInputIds(ULONG count, const ULONG* ids)
{
    PAGED_CODE();
    if (!ids || count != CAudioObject::GetSourceCount())
        return STATUS_INVALID_PARAMETER;
    return CAudioObject::SetSourceIds(count, ids);
}

// ---- CSelectorControl ----

CSelectorControl::~CSelectorControl()
{
    ReleaseAllAndFree<IUnknown>(m_listeners, kSelectorTag);
}

NTSTATUS CSelectorControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ISelector))
        return AnswerQuery(static_cast<ISelector*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CSelectorControl::GetSelected(PULONG input)
{
    PAGED_CODE();
    return AnswerValue(input, m_selected);
}

NTSTATUS CSelectorControl::Select(ULONG input)
{
    PAGED_CODE();
    if (input == 0 || input > GetSourceCount())
        return STATUS_INVALID_PARAMETER;
    const ULONG old = m_selected;
    CallListeners<IControlLink>(m_listeners, [&](IControlLink* link) { return link->SelectionChanging(input, old); });
    m_selected = input;
    CallListeners<IControlLink>(m_listeners, [&](IControlLink* link) { return link->SetLinkMode(input); });
    return STATUS_SUCCESS;
}

NTSTATUS CSelectorControl::GetInputCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, GetSourceCount());
}

NTSTATUS CSelectorControl::AddListener(IControlLink* listener)
{
    PAGED_CODE();
    return AddListenerTo(m_listeners, kSelectorTag, listener);
}

NTSTATUS CSelectorControl::SetSourceIds(ULONG count, const ULONG* ids)
{
    PAGED_CODE();
    if (!m_listeners && !(m_listeners = NewList(kSelectorTag)))
        return STATUS_UNSUCCESSFUL;
    return CAudioObject::SetSourceIds(count, ids);
}

NTSTATUS CSelectorControl::SetInputIds(ULONG count, const ULONG* ids)
{
    PAGED_CODE();
    if (!ids || count != GetSourceCount())
        return STATUS_INVALID_PARAMETER;
    return CAudioObject::SetSourceIds(count, ids);
}

// ---- CClockControl ----

NTSTATUS CClockControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IClockSource))
        return AnswerQuery(static_cast<IClockSource*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CClockControl::GetRates(PULONG count, PULONG rates)
{
    PAGED_CODE();
    if (!count || !rates || *count < m_rateCount)
        return STATUS_INVALID_PARAMETER;
    *count = m_rateCount;
    if (m_rateCount)
        RtlCopyMemory(rates, m_rates.Get(), m_rateCount * sizeof(ULONG));
    return STATUS_SUCCESS;
}

NTSTATUS CClockControl::GetRateCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, m_rateCount);
}

NTSTATUS CClockControl::GetSampleRate(PULONG rate)
{
    PAGED_CODE();
    return AnswerValue(rate, m_rate);
}

NTSTATUS CClockControl::GetClockValid(PUCHAR valid)
{
    PAGED_CODE();
    return AnswerValue(valid, UCHAR{1});
}

NTSTATUS CClockControl::InitRates(ULONG count, PULONG rates)
{
    PAGED_CODE();
    if (!rates || count == 0 || count > kMaxClockRates)
        return STATUS_INSUFFICIENT_RESOURCES;
    CPoolBuffer<ULONG> array;
    if (!array.Allocate(NonPagedPoolNx, count, kClockTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    CAudioObject::SetSourceIds(0, nullptr);
    RtlCopyMemory(array.Get(), rates, array.Bytes());
    m_rates = static_cast<CPoolBuffer<ULONG>&&>(array);
    m_rateCount = count;
    return STATUS_SUCCESS;
}

// ---- CTerminalTypeControl ----

CTerminalTypeControl::~CTerminalTypeControl()
{
    ReleaseAllAndFree<IUnknown>(m_listeners, kTerminalTag);
}

NTSTATUS CTerminalTypeControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ITerminalTypeSelect))
        return AnswerQuery(static_cast<ITerminalTypeSelect*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CTerminalTypeControl::GetCurrentType(PULONG type)
{
    PAGED_CODE();
    return AnswerValue(type, m_currentType);
}

NTSTATUS CTerminalTypeControl::GetTypeCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, m_typeCount);
}

NTSTATUS CTerminalTypeControl::GetTypes(PULONG types)
{
    PAGED_CODE();
    return AnswerList(types, m_types.Get(), m_typeCount);
}

bool CTerminalTypeControl::HoldsType(ULONG type) const
{
    for (ULONG i = 0; i < m_typeCount; ++i)
        if (m_types[i] == type)
            return true;
    return false;
}

NTSTATUS CTerminalTypeControl::TellListeners(ULONG type, PVOID callbackObject)
{
    PAGED_CODE();
    return CallListeners<IChannelControl>(
        m_listeners, [&](IChannelControl* listener) { return listener->SetOutputType(type, callbackObject); });
}

NTSTATUS CTerminalTypeControl::SelectType(ULONG type)
{
    PAGED_CODE();
    if (!HoldsType(type))
        return STATUS_INVALID_PARAMETER;
    if (type != m_currentType) {
        m_currentType = type;
        m_changed = 1;
        TellListeners(type, nullptr);
    }
    return STATUS_SUCCESS;
}

NTSTATUS CTerminalTypeControl::AddListener(IChannelControl* listener)
{
    PAGED_CODE();
    return AddListenerTo(m_listeners, kTerminalTag, listener);
}

NTSTATUS CTerminalTypeControl::InitTypes(ULONG sourceId, ULONG count, PULONG types)
{
    PAGED_CODE();
    if (count < 1 || count > 5 || !types)
        return STATUS_INVALID_PARAMETER;
    CPoolBuffer<ULONG> array;
    if (!array.Allocate(PagedPool, count, kTerminalTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    if (!m_listeners && !(m_listeners = NewList(kTerminalTag)))
        return STATUS_INSUFFICIENT_RESOURCES;
    CAudioObject::SetSourceIds(1, &sourceId);
    RtlCopyMemory(array.Get(), types, array.Bytes());
    m_types = static_cast<CPoolBuffer<ULONG>&&>(array);
    m_typeCount = count;
    m_currentType = types[0];
    return STATUS_SUCCESS;
}

// ---- CVendorControl ----

NTSTATUS CVendorControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IVendorControl))
        return AnswerQuery(static_cast<IVendorControl*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CVendorControl::GetNodeGuid(GUID* identifier)
{
    PAGED_CODE();
    return AnswerValue(identifier, m_identifier);
}

NTSTATUS CVendorControl::SetValue(UCHAR value)
{
    PAGED_CODE();
    m_value = value;
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS CVendorControl::GetValue(PUCHAR value)
{
    PAGED_CODE();
    if (!value)
        return STATUS_UNSUCCESSFUL;
    *value = m_value;
    return STATUS_SUCCESS;
}

NTSTATUS CVendorControl::GetValueCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, m_valueCount);
}
